/*
 * Shows one room's name and player count, and joins that room when its button is clicked, using
 * the name stored by Initialize().
 */
#include "lobby/RoomListEntry.h"

#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tarrow {

void RoomListEntry::Initialize(const std::string& name, int currentPlayers, int maxPlayers) {
  roomName = name;
  if (auto* t = RoomNameText.get()) t->setText(name);
  if (auto* t = RoomPlayersText.get()) t->setText(std::to_string(currentPlayers) + " / " + std::to_string(maxPlayers));
}

void RoomListEntry::Start() {
  if (auto* b = JoinRoomButton.get())
    b->onClick.addListener([ref = Ref<RoomListEntry>(this)] {
      // The row may have been destroyed before the click, so it is looked up through the Ref and
      // tested.
      auto* row = ref.get();
      if (!row) return;
      auto& rooms = row->app().shared<net::RoomClient>();
      if (rooms.inLobby()) rooms.leaveLobby();
      rooms.joinRoom(row->roomName);
    });
}

}  // namespace tarrow
