#pragma once
// The lobby and match hub: notices, friends, room creation, settings saved and player
// count changes travel through it between the screens of one scene.
#include <string>

#include "platform/engine/Component.h"
#include "ui/HubEvent.h"

namespace tarrow {

class CnCCEvents : public Component {
 public:
  HubEvent<> saveMenu;                          ///< the in-match settings were saved
  HubEvent<> attplayersInfo;                    ///< the set or state of players in the match changed
  HubEvent<const std::string&> infomananger;    ///< an error or warning notice to show
  HubEvent<const std::string&> friend_;         ///< a friend was added (nickname); "friend" is reserved in C++
  HubEvent<const std::string&> messenger;       ///< a success notice to show
  HubEvent<int> upd_room;                       ///< a private room was created (room cards used)
  int count = 0;                                ///< the player's room cards, mirrored by the menu header

  void Update_ROOM(int value) { upd_room.raise(value); }
  void AttConfig() { saveMenu.raise(); }
  void AttPlayers() { attplayersInfo.raise(); }
  void infoMananger(const std::string& msg) { infomananger.raise(msg); }
  void addFriend(const std::string& nick) { friend_.raise(nick); }
  void MsgSucess(const std::string& msg) { messenger.raise(msg); }
};

}  // namespace tarrow
