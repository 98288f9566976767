/*
 * Fills one roster row and links it to the room's player properties. The lobby panel calls
 * Initialize() with the player's data, after setting the avatar list; Start() then compares
 * ownerId with the local actor, so just the player's own row publishes starting values and listens
 * to the ready button. A toggle travels out as a property, and the panel passes changes back
 * through SetPlayerReady().
 */
#include "lobby/PlayerListEntry.h"

#include "lobby/LobbyKeys.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tarrow {

namespace {
constexpr int kPlayerLives = 3;
}

Color PlayerListEntry::colorOf(int number) {
  switch (number) {
    case 0: return {1, 0, 0, 1};
    case 1: return {0, 1, 0, 1};
    case 2: return {0, 0, 1, 1};
    case 3: return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    case 4: return {0, 1, 1, 1};
    case 5: return {0.5f, 0.5f, 0.5f, 1};
    case 6: return {1, 0, 1, 1};
    case 7: return {1, 1, 1, 1};
    default: return {0, 0, 0, 1};
  }
}

void PlayerListEntry::Initialize(int playerId, const std::string& playerName, bool verify, int iconP,
                                 bool activebuttom) {
  ownerId = playerId;
  if (auto* t = PlayerNameText.get()) t->setText(playerName);
  if (auto* v = verificado.get()) v->gameObject().setActive(verify);
  // An index outside the list keeps the current picture: with 4 avatars, 0 to 3 are accepted.
  if (auto* i = icon.get(); i && iconP >= 0 && iconP < static_cast<int>(avatar.size()))
    i->setSprite(avatar[static_cast<size_t>(iconP)]);
  if (auto* b = PlayerReadyButton.get()) b->gameObject().setActive(activebuttom);
  refreshColor();
}

void PlayerListEntry::SetPlayerReady(bool playerReady) {
  if (auto* mark = PlayerReadyImage.get()) mark->gameObject().setActive(playerReady);
}

void PlayerListEntry::Start() {
  net::RoomClient& rooms = room();
  if (rooms.localActor() != ownerId) {
    if (auto* b = PlayerReadyButton.get()) b->gameObject().setActive(false);
    return;
  }
  // Publishing here clears a ready state, lives and score left from an earlier room.
  rooms.setPlayerProperties({{playerkeys::IsPlayerReady, false},
                             {playerkeys::PlayerLives, int32_t{kPlayerLives}},
                             {playerkeys::score, int32_t{0}}});
  if (auto* b = PlayerReadyButton.get()) {
    b->onClick.addListener([ref = Ref<PlayerListEntry>(this)] {
      if (auto* row = ref.get()) row->toggleReady();
    });
  }
}

void PlayerListEntry::toggleReady() {
  isPlayerReady = !isPlayerReady;
  SetPlayerReady(isPlayerReady);
  net::RoomClient& rooms = room();
  rooms.setPlayerProperties({{playerkeys::IsPlayerReady, isPlayerReady}});
  // The master's start button depends on its own readiness too, so the panel is told at once.
  if (rooms.isMasterClient())
    if (auto* lobby = app().findObjectOfType<LobbyMainPanel>()) lobby->LocalPlayerPropertiesUpdated();
}

void PlayerListEntry::refreshColor() {
  // Player numbers can change while the row exists, so the number is looked up by actor each time
  // instead of being stored.
  const net::CurrentRoom* current = room().room();
  const net::Player* p = current ? current->player(ownerId) : nullptr;
  if (auto* image = PlayerColorImage.get(); image && p) image->setColor(colorOf(p->number));
}

}  // namespace tarrow
