#pragma once
// The controller on every player character in a match. On the owner's device it wires the
// character to the scene (controls, camera, counters), reads the controls through the
// movement kit, plays the local sounds and effects, announces the player and writes the
// state stream; on every other device the copy glides toward the streamed pose, mirrors the
// animations, fist effect, punch volume and outfit, and does no physics of its own.
#include <array>
#include <memory>
#include <string>

#include "match/FirstFinisherClaim.h"
#include "match/Serealize_NetConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"

namespace tarrow {

class AudioSource;
class CharacterActor;
class CharacterBrain;
class CharacterState;
class Collider;
class emojis_Network;
class FollowCamera;
class Image;
class ParticleSystem;
class Scene_NetConfig;
class Text;
struct InfoPlayerNetwork;
struct ModGame;
namespace net {
class NetworkView;
class RoomClient;
}

class Player_NetConfig : public Component, public net::NetworkObserver {
 public:
  ~Player_NetConfig() override;
  static constexpr double kStreamInterval = 0.1;  ///< seconds between two stream writes
  static constexpr double kDashSeconds = 0.8;     ///< `Dash` stays set this long
  static constexpr double kDashButtonBack = 0.5;  ///< after the dash ends, the button works again
  static constexpr double kNobodyLeftSeconds = 2.0;  ///< elimination: nobody racing and nobody named this long ends it
  static constexpr float kStillSpeed = 1e-3f;     ///< units/s: slower counts as standing (dust trail off)

  // ---- references set on the player object
  InfoPlayerNetwork* InfoPlayer = nullptr;
  Ref<FollowCamera> my_cam;
  Ref<net::NetworkView> pv;
  Ref<CharacterActor> characterActor;
  Ref<CharacterState> characterState;
  Ref<CharacterBrain> characterBrain;
  Ref<Scene_NetConfig> scene_config;
  Ref<emojis_Network> emojis_net;  ///< the emote picker on this character
  Ref<ParticleSystem> trail;       ///< dust trail
  Ref<GameObject> VIP_ASAOBJ, VIP_TXT, Verificado;
  Ref<Text> Guilda_txt, Name_txt, PING;
  Ref<AudioSource> footStep, playerAudio;
  std::string JumpClip = "jump", DashClip = "dash";
  std::string finishClip = "finish";  ///< crossing the finish line
  Ref<GameObject> personagem_Model, slash_fx;
  std::array<std::string, 2> Anim_Emoji_SPRITE{"emote_bandeira", "emote_tchau"};
  Serealize_NetConfig net;
  ModGame* modgame = nullptr;
  Ref<GameObject> checkPoint;
  float CountParticleSpawn = 3.0f;
  bool isGroundFall = false;       ///< a jump was pressed and the landing is still to come
  int colocation = 0;              ///< finishing place
  bool resultHandled = false;
  Ref<GameObject> triggerFinish;
  Vec3 finishpos{0.0f};
  Ref<Collider> trigger_Impact;    ///< the fist's hit volume
  int Anim_Emoji = 0;              ///< 1 = flag emote, otherwise wave
  bool attack2 = false;
  Ref<GameObject> lastHit;
  bool sync_config_active = false; ///< a remote copy has applied the received outfit
  bool saiu = false;               ///< this player has left the match

  /// The outfit last shown through ChangeSkin (skin, hand, head, shoulder) and how many times.
  std::array<int, 4> shownOutfit{0, -1, 0, -1};
  int outfitChanges = 0;

  // ---- combat and emotes (Player_NetConfigCombat.cpp); seconds and units per second
  static constexpr double kPunchEffectDelay = 0.2;   ///< button → swoosh and sound
  static constexpr double kHitWindow = 1.0;          ///< `attack2` stays set this long
  static constexpr double kPunchCooldown = 5.0;      ///< `net.attack` and the locked button
  static constexpr double kRemotePunchFxClear = 1.1; ///< a remote copy hides the swoosh after this
  static constexpr double kHitImmunity = 1.0;        ///< `lastHit` is kept this long
  static constexpr float kStruckSpeed = 15.0f;       ///< push of a punch, along the puncher's facing
  static constexpr float kStruckSeconds = 0.5f;
  static constexpr float kPushDownForcePerMass = 10.0f;  ///< extra downward force while a push lasts
  static constexpr double kSmokeDelay = 0.01;        ///< landing → `fallSmoke`
  static constexpr double kFlagCooldown = 60.0, kWaveCooldown = 30.0;  ///< emote button hidden
  static constexpr double kFlagEffectDelay = 1.0;

  /// Effects spawned as objects of their own (prefab names; empty: none).
  std::string smokeEffect = "SmokeFallEffect";
  std::string celebrationEffect = "CelebrationEffect";

  // ---- finish, death and spectating (Player_NetConfigFinish.cpp)
  static constexpr double kResultDelay = 0.1;        ///< Finish → result decided
  /// Elimination: members seen going out within this much of one round trip after this one
  /// went out with it (the news of another member takes a round trip through the server);
  /// its result waits twice as long past the round trip, for their news to arrive.
  static constexpr double kSameMomentSeconds = 0.05;
  static constexpr double kControlsHideDelay = 0.5;  ///< result → controls hidden
  static constexpr double kWatchDelay = 3.0;         ///< controls hidden → watching another player
  static constexpr double kEndPanelDelay = 3.0;      ///< match over → end-of-match panel
  static constexpr double kCelebrationPause = 2.0;
  static constexpr float kCelebrationRise = 2.0f;
  static constexpr float kFinishUpForce = 50.0f;
  static constexpr double kRemoteDeadReset = 2.0;    ///< shattered remote copy → world origin
  static constexpr int kHighPingMs = 350;

  // ---- operations other parts call
  void ChangeSkin(int skin, int hand, int head, int schould);
  void zerarInfoModGame();
  void HitPlayer(const Vec3& velocityF, float time);
  void sair();
  void AssistirProximoJogador();
  void Finish();
  void Dead() { Finish(); }
  void CheckPoint();
  void returnFinish1();
  void returFinish2();
  void DeadReturn();
  void attCanvasFinish(bool win);
  void endGameInfo(bool drawn);
  void ReturnEndGameInfo();
  void EffectDead(float stepSeconds);
  void NewPositionDead();
  void desactiveCanvas_Finish();
  bool isOwner() const;

  // ---- the stream (layout: position, rotation, animation block, outfit block, flags)
  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;
  /// Values 3–12: five animator floats (generic 16-bit) and five bools.
  bool Sync_Anim_network(net::StreamWriter* out, net::StreamReader* in);
  /// Values 13–16: skin, head, hand, shoulder.
  bool syncSkin(net::StreamWriter* out, net::StreamReader* in);
  /// The nameplate, run on every copy by `infoplayerNet`.
  void Status(const std::string& status, const std::string& verificado, const std::string& nameplayer,
              const std::string& guild);
  void ActiveTrail(float move);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnApplicationFocus(bool focused) override;

 private:
  // combat and emotes
  void registerCombatCalls();
  void punchAndEmoteButtons();
  void struckBy(Collider& volume);
  void pushedBy(Collider& volume);
  GameObject* spawnEffect(const std::string& prefab, const Vec3& position, const Quat& rotation);
  // finish, death and spectating
  void registerFinishCalls();
  void finishVolumes(Collider& volume);
  /// Where the race ended, at the height of `triggerFinish`.
  Vec3 finishPoint() const;
  void placeAtFinishHeight(bool freezeBody);
  void disableMovement();
  void raceResult(bool first);
  /// Elimination: the result once decided, a win for the member out last.
  void eliminationResult(bool last);
  /// Elimination: another member was seen going out clearly later than this one (past a round
  /// trip and kSameMomentSeconds), so it, not this one, was out last.
  bool outlastedByAnother() const;
  void endOfMatch();
  /// Elimination: this player is out and judged, and for kNobodyLeftSeconds nobody on this
  /// device has been racing with no winner named.
  bool lastRacerLeft();
  void highPing();
  void spectatorStart();
  void hideNameplateAndFist();
  void transparentResultPanels();
  void remoteDeadEffect();
  Routine SpawnParticle(Vec3 position, std::string effect);
  ModGame* modGameOnDemand();
  Scene_NetConfig* sceneOnDemand();

  void startOwner();
  void startRemote();
  void registerCalls();
  void Sync_Network();
  void ownerUpdate();
  void applyAnimationSet();
  void showFireFist();
  void calculat_lag(const net::StreamInfo& info);

  net::RoomClient* client_ = nullptr;  // the App's, looked up once
  bool owner_ = false;
  bool started_ = false;
  bool crossedFinishLine_ = false;  ///< this player's race ended on the "Finish" line
  bool outJudged_ = false;          ///< this player's own result was decided (0.1 s after its race ended)
  double nobodyRacingSince_ = -1.0;  ///< seconds: since when this device has seen nobody racing
  std::unique_ptr<FirstFinisherClaim> firstFinisher_;
  std::unique_ptr<FirstFinisherClaim> lastOut_;
  double outSeenAt_ = -1.0;  ///< seconds of this device's clock: when this player was seen going out here
};

}  // namespace tarrow
