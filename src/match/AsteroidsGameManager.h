#pragma once
// The match manager of a course scene: it waits for the first member to load the scene,
// lets the shared start countdown run, spawns the local player's character, runs and
// publishes the match clock from the master, shows pooled course objects on a timed loop,
// hosts the in-match settings menu and takes the device back to the lobby when the room is
// left or the connection lost.
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"
#include "platform/net/RoomBehaviour.h"

namespace tarrow {

class CnCCEvents;
class Dropdown;
class Slider;
class Text;
struct ModGame;
namespace net {
class CountdownTimer;
class NetworkView;
}

class AsteroidsGameManager : public net::RoomBehaviour, public net::NetworkObserver {
 public:
  static constexpr double kLadderPhaseSeconds = 20.0;  ///< object phase length before the ladders return
  static constexpr float kFirstPauseMin = 1.5f, kFirstPauseMax = 2.0f;  ///< seconds between ladders

  ModGame* modgame = nullptr;
  Ref<Text> InfoText;
  std::vector<Ref<GameObject>> objectPool;   ///< travelling course objects, hidden until spawned
  std::vector<Ref<GameObject>> ladderPool;   ///< ladders, shown one after another
  Ref<GameObject> StartSpawnObject;
  std::vector<Ref<GameObject>> StartSpawnPlayer;
  std::string Player = "Player";             ///< prefab of the networked character
  bool startGame = false;
  Ref<GameObject> Canvas_Start, Canvas_NextTimerStart;
  Ref<Text> countdownText;                   ///< the remaining seconds on Canvas_Start
  Ref<CnCCEvents> eventCncc;
  Ref<GameObject> Config_menu;
  Ref<Slider> sensytive_cam;
  Ref<Dropdown> qualityOption;
  bool spawnescada = false;                  ///< false: ladder phase; true: object phase
  int countColdown = 0;                      ///< next ladder to show
  Ref<net::NetworkView> pv;
  double timeView = 1.0;                     ///< the match clock in seconds as this device knows it
  double timer = 99999.0;                    ///< master: service time the counting-up clock started
  Ref<Text> infoTimerView;
  bool swhitc = false;                       ///< became master mid-match: the clock runs on frame time
  Ref<net::CountdownTimer> countdown;
  std::string beepClip = "countdown_beep";  ///< each whole second the start countdown shows
  std::string goClip = "countdown_go";      ///< the countdown running out

  /// The manager of the App's current scene.
  static AsteroidsGameManager* Instance(App& app);
  /// Spawn loops started on this device (a fresh one on every master switch to it).
  int spawnLoopsStarted() const { return spawnLoops_; }

  void StartGame();
  void LadderEnable(int32_t id, bool state, Vec3 pos);
  void SpawnObjEnable(int32_t id, bool state, Vec3 pos);
  void ColdownEscada() { spawnescada = false; }
  void Sair();
  void Quality();
  void sensitivity_cam();
  void Save_menuConfig();

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;

  void onPlayerPropertiesChanged(const net::Player& player, const net::PropertyMap& changes) override;
  void onPlayerEntered(const net::Player& player) override;
  void onPlayerLeft(const net::Player& player) override;
  void onMasterSwitched(const net::Player& newMaster) override;
  void onLeftRoom() override;
  void onDisconnected(net::DisconnectCause cause) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void countdownExpired();
  void startSpawnLoop();
  Routine spawnLoop();
  void raiseAttPlayers();
  /// The master writes "StartTime" when the room has none yet.
  void writeStartTimeOnce();
  /// A member of the room has published "PlayerLoadedLevel" = true.
  bool someoneLoaded() const;

  int expiredListener_ = -1;
  bool startTimeWritten_ = false;
  int spawnLoops_ = 0;
  RoutineHandle loop_;
  std::string shownCountdown_;  // the countdown text of the last frame
};

}  // namespace tarrow
