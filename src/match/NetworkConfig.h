#pragma once
// The player controller of qualification races (scenes whose controller is
// sceneconfigNetwork). The owner's device reads identity and outfit from the stored
// settings, moves the character, streams pose, animation, identity and outfit continuously,
// and decides its own result: the first member through the finish wins, every later one
// loses, a fall without a checkpoint is an elimination with a dissolve. Every other device
// glides its copy after the stream and counts each member once as it finishes or is
// eliminated (the scene's currentPlayersQualifyNecessary).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "match/FirstFinisherClaim.h"
#include "match/sceneconfigNetwork.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"

namespace tarrow {

class Animator;
class AudioSource;
class CharacterActor;
class CharacterBrain;
class CharacterState;
class emojis_Network;
class ParticleSystem;
class Rigidbody;
class Text;
namespace net {
class NetworkView;
}

class NetworkConfig : public SecondPlayerController, public net::NetworkObserver {
 public:
  // Tuning, seconds and units.
  static constexpr float kStreamInterval = 0.1f;
  static constexpr double kDashFlagSeconds = 0.5;     ///< `Dash` stays set this long
  static constexpr double kJumpButtonBack = 0.7;
  static constexpr double kDashButtonBack = 1.5;
  static constexpr double kFinishPanelSeconds = 5.0;  ///< the result panels' first child shows this long
  static constexpr double kCelebrationPause = 2.0;
  static constexpr int kCelebrations = 4;
  static constexpr float kCelebrationRise = 2.0f;
  static constexpr float kBlockDashPush = 20.0f;      ///< straight back from a "BlockDash" volume
  static constexpr float kBlockDashSeconds = 0.5f;
  static constexpr int kNinjaSkinFrom = 15;           ///< skins from here on use the ninja set
  static constexpr float kRankedWinExp = 50.0f, kRankedWinTrofeu = 50.0f;
  static constexpr float kRankedLoseExp = 25.0f, kRankedLoseTrofeu = -50.0f;

  // ---- references set on the player object
  Ref<GameObject> cam;        ///< this player's own camera
  Ref<GameObject> camTemp;    ///< another player's camera being watched (empty: none)
  Ref<GameObject> camScene;   ///< the scene camera ("MainCamera")
  Ref<GameObject> state;      ///< hidden at creation
  Ref<net::NetworkView> pv;
  Ref<Animator> anim;
  std::vector<Ref<Component>> player;  ///< behaviours switched on for the owner at creation
  Ref<CharacterBrain> character;
  Ref<CharacterActor> characterActor;
  Ref<CharacterState> characterState;
  Ref<Rigidbody> rb;

  // ---- the stream's received pose and how far this copy was from it
  Vec3 m_NetworkPosition{0.0f};
  Quat m_NetworkRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_Distance = 0.0f, m_Angle = 0.0f, lag = 0.0f;

  // ---- animation values (the owner copies them from the animator and streams them)
  float VerticalSpeed = 0.0f, PlanarSpeed = 0.0f, HorizontalAxis = 0.0f, VerticalAxis = 0.0f, Height = 0.0f;
  bool Grounded = false, Stable = false;
  bool JetPack = false;  ///< a remote copy's brain-held jet-pack action, as streamed

  // ---- pushes
  float pushForce = 0.0f;
  Vec3 pushDir{0.0f};
  float gravity = 10.0f;  ///< the extra downward force of a push, per kilogram

  Ref<GameObject> lastchackpoint;  ///< respawn point of the last checkpoint crossed
  Ref<sceneconfigNetwork> scenecfg;

  bool finishBool = false;  ///< this player's result has been decided
  std::string particleFXFinish = "CelebrationEffect";  ///< prefab of the celebration effect
  float CountDownparticleFXFinish = 3.0f;
  int celebrationsShown = 0;

  std::string nickname, guildname;
  Ref<Text> nameTxt, GuildnameTxt;
  Ref<GameObject> verificado;  ///< the verified badge

  std::string smokeFall = "SmokeFallEffect";  ///< prefab of the landing smoke
  Ref<ParticleSystem> dustTrailMove;
  bool activeSmokeTraill = false;
  Ref<AudioSource> somJump, footstep;
  std::string somJumpClip = "jump";
  bool jumpactive = false;

  int32_t skinEscolhida = 0, currentAcessorioHead = 0, currentAcessorioHand = -1, currentAcessorioSchould = -1;
  bool dashActive = false;  ///< the brain's dash action was set last frame
  bool Dash = false, Dance = false;
  bool networkActiveSkin = false;  ///< a remote copy's outfit is fresh; cleared on the refresh schedule
  int32_t skinRefresh = 1;         ///< the next outfit refresh comes after skinRefresh × 3 s
  /// The outfit a remote copy last applied to its outfit component (skin, head, hand,
  /// shoulder; −1 none) and how many times.
  std::array<int32_t, 4> shownOutfit{-1, -1, -1, -1};
  int outfitRefreshes = 0;

  Ref<Text> info;  ///< the death list (optional)
  std::string runtimeAnimatorController = "normal", runtimeAnimatorControllerNinja = "ninja";
  Ref<GameObject> EffectIce, effectFire;  ///< dissolve meshes
  std::string shatter = "ShatterEffect";  ///< prefab spawned when the dissolve ends
  Ref<GameObject> meshPrincipal;
  Ref<emojis_Network> emojis_net;  ///< the emote picker on the same character
  int32_t Eliminados = 0, Countmorte = 0;
  Ref<GameObject> asaVIP, txtVIP;
  bool vip = false;
  bool vivo = true;        ///< has not died (a checkpoint respawn counts as a death)
  bool activeice = false;  ///< the elimination dissolve is running
  bool remoteDissolve = false;  ///< a remote copy shows the owner's dissolve

  // ---- operations
  void qualidade(int valor);
  void HitPlayer(const Vec3& velocityF, float time);
  void eliminado(int mod);
  void FINISH();
  void FINISHELIMINATORIA(bool status);
  void AssistirProximoJogador() override;
  void desconectar() override;
  bool isOwner() const;

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void startOwner();
  void startRemote();
  void registerCalls();
  void ownerUpdate();
  void Synchronize();
  void bothCopies();
  void dissolveStep();
  void finishSequence(bool win);
  /// Ends this member's race as decided by the room server's first-finisher claim.
  void claimFirstPlace();
  /// The race's own ends, owner's copy: the clock at 0, or every other member out.
  void raceEnds();
  void applyAnimationSet();
  void refreshOutfit();
  void nameColour();
  /// Nickname, VIP and badge of this object's owner as the room service vouches for them (its
  /// nickname and its "status" and "verificado" player properties, which a ticket-checking
  /// server takes from the account); false when the owner is not in the room.
  bool identityFromRoom();
  void dustTrail();
  void countMember();
  void countmortrpc(std::string id);
  Routine celebrate();
  Ref<GameObject> dissolveMesh() const;
  GameObject* spawnEffect(const std::string& prefab, const Vec3& position, const Quat& rotation);

  bool owner_ = false;
  bool started_ = false;
  std::unique_ptr<FirstFinisherClaim> firstFinisher_;
};

}  // namespace tarrow
