#pragma once
// Devices on one virtual clock with the real room-server core over loopback, meeting in a
// room of a given kind and playing a course scene. MatchTable is shared with the benchmark.
#include <string>
#include <vector>

#include "lobby/Catalogue.h"
#include "lobby/RoomKinds.h"
#include "match/AsteroidsGameManager.h"
#include "match/MatchDevice.h"
#include "match/Player_NetConfig.h"
#include "match/Scene_NetConfig.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "scenes/CourseScenes.h"
#include "scenes/LoadingScene.h"
#include "server/rooms/Simulation.h"

namespace tarrow::testing {

class MatchTable {
 public:
  explicit MatchTable(double oneWayLatency = 0.05) : sim({.latencySeconds = oneWayLatency}) {}

  App& addDevice(const std::string& nickname, bool bot = false) {
    App& app = sim.addApp(nickname, {.seed = devices.size() + 1});
    registerCourseScenes(app);
    registerLoadingScene(app);
    app.scenes().add("__Loby", [](App& a) { a.createObject("LobyRoot"); });
    app.shared<MatchDevice>().bot = bot;
    auto& client = app.shared<net::RoomClient>();
    client.setNickname(nickname);
    client.setUserId(nickname + "-id");
    client.automaticallySyncScene = true;
    client.connectUsingSettings();
    devices.push_back(&app);
    return app;
  }

  static net::RoomClient& room(App& app) { return app.shared<net::RoomClient>(); }

  /// All devices in one room of the kind ("mod"); the first creates it, the others join. A
  /// room whose kind leaves the size open holds `size` players (0: the devices there are).
  bool meetInRoom(const RoomKind& kind, int mapa, int size = 0) {
    bool ready = sim.runUntil([&] {
      for (App* a : devices)
        if (!room(*a).isConnectedAndReady()) return false;
      return true;
    }, 10.0);
    if (!ready || !room(*devices[0]).createRoom("Room 42", roomOptions(kind, mapa, size ? size : static_cast<int>(devices.size()))) ||
        !sim.runUntil([&] { return room(*devices[0]).inRoom(); }, 5.0))
      return false;
    for (size_t i = 1; i < devices.size(); ++i)
      if (!room(*devices[i]).joinRoom("Room 42") || !sim.runUntil([&] { return room(*devices[i]).inRoom(); }, 5.0))
        return false;
    return true;
  }

  /// The master loads the course for the room; true once every device holds the scene.
  bool loadCourse(const std::string& scene) {
    room(*devices[0]).loadScene(scene);
    return sim.runUntil([&] {
      for (App* a : devices)
        if (a->scenes().activeName() != scene || !AsteroidsGameManager::Instance(*a)) return false;
      return true;
    }, 10.0);
  }

  /// The devices meet in a custom room of catalogue entry `entry` and play its course until
  /// every device holds every player; false if any step fails.
  bool playCustom(int entry, int size = 0) {
    ModGame* course = devices.front()->shared<Catalogue>().custom(entry);
    return course && meetInRoom(roomkinds::custom, entry, size) && loadCourse(course->NameScene) &&
           sim.runUntil([&] { return everyoneHasPlayers(devices.size()); }, 8.0);
  }

  static std::vector<Player_NetConfig*> players(App& app) { return app.findObjectsOfType<Player_NetConfig>(); }

  /// The copy on `app` of the player owned by `actor`.
  static Player_NetConfig* playerOf(App& app, int actor) {
    for (auto* p : players(app))
      if (p->pv && p->pv->ownerActor() == actor) return p;
    return nullptr;
  }

  /// Every device holds `count` networked characters (of either controller).
  bool everyoneHasPlayers(size_t count) {
    for (App* a : devices)
      if (a->findAllWithTag("Player").size() != count) return false;
    return true;
  }

  /// The "mapa" of a course scene in the ranked or the custom catalogue; −1 when not listed.
  static int rankedIndex(App& app, const std::string& scene) { return indexIn(app.shared<Catalogue>().modgameRankead, scene); }
  static int customIndex(App& app, const std::string& scene) { return indexIn(app.shared<Catalogue>().modgame, scene); }

  rooms::Simulation sim;
  std::vector<App*> devices;

 private:
  static int indexIn(const std::vector<ModGame*>& list, const std::string& scene) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->NameScene == scene) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace tarrow::testing
