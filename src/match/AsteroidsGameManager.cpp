/*
 * Drives one match in a course scene, with most decisions taken by the master client. Start
 * publishes that this device has loaded, the master answers by writing the room's start time, and
 * the countdown's expiry runs StartGame, after which Update keeps the clock that onSerialize and
 * onDeserialize carry as one number. The master also runs a coroutine that broadcasts pool
 * indexes, and LadderEnable and SpawnObjEnable show the matching object on each receiving device.
 * When the master role moves here, onMasterSwitched restarts that loop, changes the clock's source
 * and makes up a missing start time.
 */
#include "match/AsteroidsGameManager.h"

#include <fmt/format.h>

#include "economy/EconomyKeys.h"
#include "lobby/Catalogue.h"
#include "lobby/LobbyKeys.h"
#include "lobby/RoomKinds.h"
#include "match/MatchKeys.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/net/CountdownTimer.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {
/// The scene's manager, dropped with the scene.
struct ManagerSlot {
  Ref<AsteroidsGameManager> manager;
};
}  // namespace

// Null until a manager's Awake has run in the current scene.
AsteroidsGameManager* AsteroidsGameManager::Instance(App& app) { return app.sceneShared<ManagerSlot>().manager.get(); }

void AsteroidsGameManager::Awake() {
  app().sceneShared<ManagerSlot>().manager = this;
  // A course already assigned is kept. The lookup can leave this null, which is why later uses
  // check it.
  if (!modgame) modgame = app().shared<Catalogue>().byScene(app().scenes().activeName());
  if (!pv) pv = getComponent<net::NetworkView>();
  if (!countdown) countdown = getComponent<net::CountdownTimer>();
  if (auto* view = pv.get()) {
    view->onCall("LadderEnable", net::CallSender::Master, this, &AsteroidsGameManager::LadderEnable);
    view->onCall("SpawnObjEnable", net::CallSender::Master, this, &AsteroidsGameManager::SpawnObjEnable);
  }
  auto& settings = app().settings();
  // With nothing stored, the slider and the dropdown keep the values they were authored with.
  if (settings.hasKey(keys::sensibilidade))
    if (auto* s = sensytive_cam.get()) s->setValue(settings.getFloat(keys::sensibilidade), false);
  if (settings.hasKey(keys::qualidade))
    if (auto* q = qualityOption.get()) q->setValue(settings.getInt(keys::qualidade), false);
  if (modgame) {
    // The catalogue is shared by the whole app, so its entry may still hold the last match's
    // values. Start also stays false until StartGame, which keeps Sair from leaving early.
    modgame->Timer = 0.0;
    modgame->Start = false;
  }
}

void AsteroidsGameManager::OnEnable() {
  RoomBehaviour::OnEnable();
  if (auto* c = countdown.get()) expiredListener_ = c->expired.addListener([this] { countdownExpired(); });
}

void AsteroidsGameManager::OnDisable() {
  RoomBehaviour::OnDisable();
  // The handle goes back to -1 after removal, so a second disable removes nothing.
  if (auto* c = countdown.get(); c && expiredListener_ >= 0) c->expired.removeListener(expiredListener_);
  expiredListener_ = -1;
}

void AsteroidsGameManager::Start() {
  if (room().inRoom()) room().setPlayerProperties({{playerkeys::PlayerLoadedLevel, true}});
}

void AsteroidsGameManager::raiseAttPlayers() {
  if (auto* hub = eventCncc.get()) hub->AttPlayers();
}

// ---- the start handshake --------------------------------------------------------------

void AsteroidsGameManager::onPlayerPropertiesChanged(const net::Player&, const net::PropertyMap& changes) {
  // A change that includes lives is dropped whole, even if it carries other keys; it has no part
  // in the start handshake.
  if (changes.count(playerkeys::PlayerLives)) return;
  if (!room().isMasterClient()) return;
  raiseAttPlayers();
  if (changes.count(playerkeys::PlayerLoadedLevel)) writeStartTimeOnce();
}

void AsteroidsGameManager::writeStartTimeOnce() {
  // The flag takes setStartTime's result, so after a failed write the next member to load triggers
  // another try.
  const net::CurrentRoom* r = room().room();
  // Written once: the room's copy of the property only arrives a round trip later.
  if (r && !r->customProperties.count(roomkeys::StartTime) && !startTimeWritten_)
    startTimeWritten_ = net::CountdownTimer::setStartTime(room(), roomkeys::StartTime);
}

// One loaded member is enough. A missing property, or one that is not a bool, counts as not
// loaded.
bool AsteroidsGameManager::someoneLoaded() const {
  for (const net::Player* p : room().playerList())
    if (auto it = p->customProperties.find(playerkeys::PlayerLoadedLevel);
        it != p->customProperties.end() && net::valueAs<bool>(it->second).value_or(false))
      return true;
  return false;
}

void AsteroidsGameManager::countdownExpired() {
  interfaceSounds(app()).playOneShot(goClip);
  if (auto* o = Canvas_NextTimerStart.get()) o->setActive(true);
  if (auto* o = Canvas_Start.get()) o->setActive(false);
  StartGame();
}

void AsteroidsGameManager::StartGame() {
  net::RoomClient& client = room();
  bool master = client.isMasterClient();
  // Only the master sets the clock's base: a race counts down from TimeGame, other categories
  // count up from the service time noted here. The other devices take timeView from the stream.
  if (master && modgame) {
    if (modgame->category == ModGame::Category::Run) timeView = modgame->TimeGame;
    else timer = client.serverTime();
  }
  if (modgame) {
    modgame->Timer = 0.0;
    modgame->Start = true;
  }
  raiseAttPlayers();
  app().log().info("StartGame!");
  startGame = true;

  int spawnCount = static_cast<int>(StartSpawnPlayer.size());
  // A drawn point is the fallback in case the local nickname is not found in the list below.
  int k = app().random().range(0, spawnCount);
  std::vector<const net::Player*> players = client.playerList();
  // The member's place in the player list picks the spawn point, so index 3 starts at point 3.
  // Keeping members apart relies on the devices listing them in the same order.
  for (int i = 0; i < static_cast<int>(players.size()); ++i)
    if (players[i]->nickname == client.nickname()) {
      k = i;
      app().log().infof("My ID: {}", i);
    }
  // Indexes from 8 up are replaced by a drawn one: a tenth member, index 9, gets a random point.
  if (k >= 8) k = app().random().range(0, spawnCount);
  Vec3 position(0.0f);
  if (k < spawnCount && StartSpawnPlayer[k]) position = StartSpawnPlayer[k]->transform().position();
  else app().log().errorf("no spawn point {} in this course; the player starts at the origin", k);
  client.instantiate(Player, position, maths::identity());

  if (master && modgame && modgame->spawnObject != ModGame::SpawnObject::Empty) startSpawnLoop();
}

// ---- the match clock ------------------------------------------------------------------

void AsteroidsGameManager::Update() {
  if (auto* c = countdown.get()) {
    std::string shown = c->text();
    if (countdownText) countdownText->setText(shown);
    // The text stays the same for many frames, so comparing it with the last frame's gives one
    // beep per number: 3, 2 and 1 each beep once. Zero is silent here because countdownExpired
    // plays its own clip.
    if (shown != shownCountdown_ && !shown.empty() && shown != "0") interfaceSounds(app()).playOneShot(beepClip);
    shownCountdown_ = std::move(shown);
  }
  if (!startGame) return;
  net::RoomClient& client = room();
  if (client.isMasterClient() && modgame) {
    // Counting up uses the service time, so uneven frames add no drift: started at 1000.0, the
    // clock reads 12.5 at 1012.5. A device that became master mid-match never set timer, so it
    // adds frame time to the last value it received instead.
    if (modgame->category == ModGame::Category::Run) timeView -= app().deltaTime();
    else if (!swhitc) timeView = client.serverTime() - timer;
    else timeView += app().deltaTime();
  }
  // Halves round to the even second, so 2.5 shows as 2 and 3.5 as 4.
  if (auto* t = infoTimerView.get())
    t->setText(fmt::format("Tempo:{}", static_cast<long long>(maths::roundHalfEven(static_cast<float>(timeView)))));
  if (modgame) modgame->Timer = timeView;
  if (timeView <= 0.0) timeView = 0.0;
}

void AsteroidsGameManager::onSerialize(net::StreamWriter& stream) { stream.write(timeView); }

void AsteroidsGameManager::onDeserialize(net::StreamReader& stream, const net::StreamInfo&) {
  double value = 0.0;
  // A failed read keeps the last known clock.
  if (stream.read(value)) timeView = value;
}

// ---- the spawn loop -------------------------------------------------------------------

void AsteroidsGameManager::startSpawnLoop() {
  // StartGame and onMasterSwitched can both get here on one device, so the running loop is stopped
  // first; two loops would double the spawns. The new loop begins again with the ladder phase.
  stopRoutine(loop_);
  countColdown = 0;
  spawnescada = false;
  ++spawnLoops_;
  loop_ = startRoutine(spawnLoop());
}

Routine AsteroidsGameManager::spawnLoop() {
  for (;;) {
    // Ladders come 1.5 to 2 seconds apart, while objects use the course's own range. Without a
    // course the ladder range serves both phases.
    float pause = !spawnescada || !modgame ? app().random().range(kFirstPauseMin, kFirstPauseMax)
                                           : app().random().range(modgame->MinSpeedSpawn, modgame->MaxSpeedSpawn);
    co_await seconds(pause);
    net::NetworkView* view = pv.get();
    // Without the master role the loop skips its turn but does not end.
    if (!view || !room().isMasterClient()) continue;
    if (!spawnescada) {
      // The zero vector matters only on a device without a StartSpawnObject, since placeFromPool
      // prefers that object's position when showing something.
      if (!ladderPool.empty()) view->call("LadderEnable", net::CallTarget::All, int32_t(countColdown), true, Vec3(0.0f));
      ++countColdown;
      // With three ladders, indexes 0, 1 and 2 are shown, then the counter reaches 3, passes 2 and
      // the object phase begins for 20 seconds. The cast comes before the subtraction so that an
      // empty pool gives -1, not a huge unsigned number, and the loop moves on after one pause.
      if (countColdown > static_cast<int>(ladderPool.size()) - 1) {
        invoke("ColdownEscada", kLadderPhaseSeconds, [this] { ColdownEscada(); });
        countColdown = 0;
        spawnescada = true;
      }
    } else if (!objectPool.empty()) {
      int i = app().random().range(0, static_cast<int>(objectPool.size()));
      GameObject* o = objectPool[i].get();
      // An object still active on the master is not sent again; that turn passes with nothing
      // spawned.
      if (o && !o->activeSelf()) view->call("SpawnObjEnable", net::CallTarget::All, int32_t(i), true, Vec3(0.0f));
    }
  }
}

namespace {
void placeFromPool(App& app, std::vector<Ref<GameObject>>& pool, int32_t id, bool state, const Vec3& pos,
                   GameObject* spawnPoint, const char* what) {
  // The id arrives in a remote call, so it is checked against this device's own pool before
  // indexing.
  if (id < 0 || id >= static_cast<int32_t>(pool.size()) || !pool[id]) {
    app.log().warningf("{} {} is not in this course's pool", what, id);
    return;
  }
  GameObject* o = pool[id].get();
  // The object is moved before it is activated, so it never shows at its previous place. When
  // hiding, the caller's position is used.
  o->transform().setPosition(state && spawnPoint ? spawnPoint->transform().position() : pos);
  o->setActive(state);
}
}  // namespace

void AsteroidsGameManager::LadderEnable(int32_t id, bool state, Vec3 pos) {
  placeFromPool(app(), ladderPool, id, state, pos, StartSpawnObject.get(), "ladder");
}

void AsteroidsGameManager::SpawnObjEnable(int32_t id, bool state, Vec3 pos) {
  placeFromPool(app(), objectPool, id, state, pos, StartSpawnObject.get(), "course object");
}

// ---- room events ----------------------------------------------------------------------

void AsteroidsGameManager::onPlayerEntered(const net::Player&) { raiseAttPlayers(); }

void AsteroidsGameManager::onPlayerLeft(const net::Player&) { raiseAttPlayers(); }

void AsteroidsGameManager::onMasterSwitched(const net::Player& newMaster) {
  if (newMaster.actorNumber == room().localActor()) {
    if (modgame && modgame->spawnObject != ModGame::SpawnObject::Empty) startSpawnLoop();
    swhitc = true;
    // The old master may have gone after the members loaded but before it wrote the start:
    // nobody else would, and the countdown would never run.
    if (someoneLoaded()) writeStartTimeOnce();
  }
  raiseAttPlayers();
}

// Leaving goes on in steps: this disconnect leads to onDisconnected, which loads the scene that
// returns to the lobby. A lost connection joins the same path there.
void AsteroidsGameManager::onLeftRoom() { room().disconnect(); }

void AsteroidsGameManager::onDisconnected(net::DisconnectCause) {
  if (!app().scenes().load("loading")) app().log().error("no \"loading\" scene to go back to the lobby");
}

// ---- leaving and the settings menu ----------------------------------------------------

void AsteroidsGameManager::Sair() {
  // Does nothing until StartGame has set Start, or when the scene has no course entry.
  if (modgame && modgame->Start) room().leaveRoom(true);
}

void AsteroidsGameManager::Quality() {
  if (auto* q = qualityOption.get()) app().settings().setInt(keys::qualidade, q->value());
}

void AsteroidsGameManager::sensitivity_cam() {
  if (auto* s = sensytive_cam.get()) app().settings().setFloat(keys::sensibilidade, s->value());
}

// Both values are stored before AttConfig is raised, so whoever reacts to it can read the new
// settings.
void AsteroidsGameManager::Save_menuConfig() {
  Quality();
  sensitivity_cam();
  if (auto* q = qualityOption.get()) q->setInteractable(false);
  if (auto* hub = eventCncc.get()) hub->AttConfig();
}

}  // namespace tarrow
