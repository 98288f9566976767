#pragma once
// The room the client is in: its settings, custom properties and players in actor order.
#include <map>
#include <string>
#include <vector>

#include "platform/net/Messages.h"
#include "platform/net/Player.h"

namespace tarrow::net {

using RoomOptions = RoomSettings;

class CurrentRoom {
 public:
  std::string name;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  int playerTtlMs = 0;
  int emptyRoomTtlMs = 0;
  PropertyMap customProperties;
  std::vector<std::string> propertiesListedInLobby;
  int masterActor = 0;
  std::string scene;  ///< the last scene loaded for the room

  /// Everyone holding a place, inactive players included.
  int playerCount() const { return static_cast<int>(players_.size()); }
  /// The players present: those keeping an inactive place left out.
  int activePlayerCount() const;
  const Player* player(int actor) const;
  Player* player(int actor);
  /// In actor order.
  std::vector<const Player*> players() const;
  const std::map<int, Player>& playerMap() const { return players_; }
  std::map<int, Player>& playerMap() { return players_; }

 private:
  std::map<int, Player> players_;
};

}  // namespace tarrow::net
