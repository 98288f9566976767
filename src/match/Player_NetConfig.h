#pragma once
// The controller on every player character in a match. On the owner's device it wires the
// character to the scene (controls, camera, counters), reads the controls through the
// movement kit, plays the local sounds and effects, announces the player and writes the
// state stream; on every other device the copy glides toward the streamed pose, mirrors the
// animations, fist effect, punch volume and outfit, and does no physics of its own.
#include <array>
#include <string>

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
class FollowCamera;
class Image;
class ParticleSystem;
class Scene_NetConfig;
class Text;
struct InfoPlayerNetwork;
struct ModGame;
class TouchInput;
namespace net {
class NetworkView;
class RoomClient;
}

class Player_NetConfig : public Component, public net::NetworkObserver {
 public:
  static constexpr double kStreamInterval = 0.1;  ///< seconds between two stream writes
  static constexpr double kDashSeconds = 0.8;     ///< `Dash` stays set this long
  static constexpr double kDashButtonBack = 0.5;  ///< after the dash ends, the button works again

  // ---- references set on the player object
  InfoPlayerNetwork* InfoPlayer = nullptr;
  Ref<FollowCamera> my_cam;
  Ref<net::NetworkView> pv;
  Ref<CharacterActor> characterActor;
  Ref<CharacterState> characterState;
  Ref<CharacterBrain> characterBrain;
  Ref<Scene_NetConfig> scene_config;
  Ref<ParticleSystem> smokeFall;   ///< landing smoke
  Ref<ParticleSystem> trail;       ///< dust trail
  Ref<GameObject> VIP_ASAOBJ, VIP_TXT, Verificado;
  Ref<Text> Guilda_txt, Name_txt, PING;
  Ref<AudioSource> footStep, playerAudio;
  std::string JumpClip = "jump", DashClip = "dash";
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

  // ---- operations other parts call
  void ChangeSkin(int skin, int hand, int head, int schould);
  void zerarInfoModGame();
  void HitPlayer(const Vec3& velocityF, float time);
  void sair();
  void AssistirProximoJogador();
  void Finish();
  void Dead() { Finish(); }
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

 private:
  void startOwner();
  void startRemote();
  void registerCalls();
  void Sync_Network();
  void ownerUpdate();
  void applyAnimationSet();
  void showFireFist();
  void calculat_lag(const net::StreamInfo& info);

  net::RoomClient* client_ = nullptr;  // the App's, looked up once
  TouchInput* touch_ = nullptr;
  bool owner_ = false;
  bool started_ = false;
};

}  // namespace tarrow
