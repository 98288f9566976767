#pragma once
// A room-list row: the room's name and "players / size", and a button that leaves the lobby
// and joins the room. The live lobby never fills a room browser; the row is kept for one.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class Text;

class RoomListEntry : public Component {
 public:
  Ref<Text> RoomNameText;
  Ref<Text> RoomPlayersText;
  Ref<Button> JoinRoomButton;
  std::string roomName;

  void Initialize(const std::string& name, int currentPlayers, int maxPlayers);
  void Start() override;

};

}  // namespace tarrow
