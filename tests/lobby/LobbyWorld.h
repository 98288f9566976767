#pragma once
// Devices on the menu scene "__Loby", all on one virtual clock with the real room server
// core over loopback. Course scenes that are not built yet are stood in for by empty
// scenes, so a test sees which course a room loaded.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lobby/ListFriendUI.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "server/rooms/Simulation.h"

namespace tarrow::test {

/// Stored settings a device starts with (name, region, capacity…); empty values are left unset.
using Stored = std::map<std::string, std::string>;

/// A device's view of the menu scene.
struct Device {
  App& app;
  net::RoomClient& rooms() const { return app.shared<net::RoomClient>(); }
  /// The lobby screen of the active scene (nullptr once a course has loaded).
  LobbyMainPanel* lobby() const { return app.findObjectOfType<LobbyMainPanel>(); }
  std::string scene() const { return app.scenes().activeName(); }
  GameObject* object(const std::string& path) const;
  bool shown(const std::string& path) const;
  std::string text(const std::string& path) const;
  void click(const std::string& path) const;
  void type(const std::string& path, const std::string& value) const;
  /// Notices raised on the lobby hub (error and success texts), in order.
  std::vector<std::string> notices;
  std::vector<int> roomCardsSpent;  ///< values of Update_ROOM
};

/// Scene stand-ins for every course the catalogue names and for "__treino", unless built.
void registerCourseStandIns(App& app);
/// The rows of the device's friend panel, in order.
std::vector<ListFriendUI*> friendRows(Device& device);
/// The defaults: a nickname, region "sa" and room for 100 players.
Stored playerSettings(const std::string& name);

class LobbyWorld {
 public:
  explicit LobbyWorld(rooms::SimulationOptions options = {});
  /// A device with the given settings that opens "__Loby" with its lobby screen shown.
  Device& add(const std::string& device, const Stored& stored, AppOptions options = {});
  Device& add(const std::string& name) { return add(name, playerSettings(name)); }
  /// add() and wait until the device sits in the service's lobby.
  Device& join(const std::string& name);

  bool runUntil(const std::function<bool()>& condition, double seconds = 5.0) { return sim.runUntil(condition, seconds); }
  void runFor(double seconds) { sim.runFor(seconds); }

 private:
  std::vector<std::unique_ptr<Device>> devices_;  // outlive the Apps, whose listeners point at them

 public:
  rooms::Simulation sim;
};

/// Opens the menu on an App: settings, scenes, the lobby screen shown; hub notices recorded.
void openLobby(App& app, Device& device, const Stored& stored);

}  // namespace tarrow::test
