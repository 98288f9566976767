#pragma once
// Whole matches on one virtual clock: devices named after their players meet in a room,
// play a shipped course until the countdown is over, and the test scripts what happens
// (bots run the course, players are put into volumes, buttons are pressed).
#include <string>

#include <gtest/gtest.h>

#include "MatchTable.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/TouchInput.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"

namespace tarrow::testing {

class MatchGame : public MatchTable {
 public:
  using MatchTable::MatchTable;

  /// A device whose profile carries its name, as a logged-in player's does.
  App& addPlayer(const std::string& name, bool bot = false) {
    App& app = addDevice(name, bot);
    app.shared<InfoPlayerNetwork>().namePlayer = name;
    return app;
  }

  /// Every device in one room of the kind on the course, past the countdown, each with
  /// every player's copy.
  bool startMatch(const RoomKind& kind, const std::string& course) {
    App& first = *devices.front();
    int mapa = std::string(kind.mod) == "rankead" ? rankedIndex(first, course) : customIndex(first, course);
    return mapa >= 0 && meetInRoom(kind, mapa) && loadCourse(course) &&
           sim.runUntil([&] { return everyoneHasPlayers(devices.size()); }, 10.0) &&
           sim.runUntil([&] {  // settled on the ground and seen by everyone
             for (App* d : devices)
               if (!own(*d) || (!own(*d)->characterActor->isGrounded() && !own(*d)->net.finishGame)) return false;
             return true;
           }, 5.0);
  }

  static Scene_NetConfig* sceneOf(App& app) {
    GameObject* controller = app.findWithTag("GameController");
    return controller ? controller->getComponent<Scene_NetConfig>() : nullptr;
  }
  static ModGame& mode(App& app) { return *sceneOf(app)->modgame; }
  static Player_NetConfig* own(App& app) { return playerOf(app, room(app).localActor()); }
  /// The copy on `app` of `owner`'s player.
  static Player_NetConfig* copyOf(App& app, App& owner) { return playerOf(app, room(owner).localActor()); }
  static std::string winnerText(App& app) { return sceneOf(app)->playerWin->text(); }
  static bool shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
  static std::string result(App& app) { return app.settings().getString("finishGameMod"); }

  /// Live effect objects of that prefab on the device.
  static int effects(App& app, const std::string& prefab) {
    int n = 0;
    for (auto* p : app.findObjectsOfType<ParticleSystem>()) n += p->gameObject().name() == prefab;
    return n;
  }

  /// Puts a player where a volume is, as running into it would.
  static void putInto(App& app, const std::string& volume) {
    GameObject* v = app.find(volume);
    ASSERT_NE(v, nullptr) << volume;
    own(app)->characterActor->teleport(v->transform().position());
  }

  static void press(App& app, const std::string& button) {
    app.shared<TouchInput>().press(button);
    app.shared<TouchInput>().release(button);
  }

  bool everyoneInLobby(double timeout) {
    return sim.runUntil([&] {
      for (App* d : devices)
        if (d->scenes().activeName() != "__Loby") return false;
      return true;
    }, timeout);
  }
};

}  // namespace tarrow::testing
