/*
 * Wires a friend row's buttons to the row: a join click enters the friend's room through the App's
 * shared RoomClient, or shows a notice if that room is the stored last one.
 */
#include "lobby/ListFriendUI.h"

#include "lobby/LobbyKeys.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

void ListFriendUI::Awake() {
  Ref<ListFriendUI> ref(this);
  if (Button* join = joinButton())
    join->onClick.addListener([ref] {
      if (auto* r = ref.get()) r->conectarSala();
    });
  if (auto* b = btn_msg.get())
    b->onClick.addListener([ref] {
      if (auto* r = ref.get()) r->sendMsg();
    });
}

void ListFriendUI::Start() {
  if (!events) events = app().findObjectOfType<CnCCEvents>();
}

void ListFriendUI::conectarSala() {
  // nameRoom is read at click time, because onFriendList fills it only after instantiating the
  // row.
  if (app().settings().getString(keys::lastroom) == nameRoom) {
    if (!events) events = app().findObjectOfType<CnCCEvents>();
    if (auto* hub = events.get()) hub->infoMananger("Você saiu ou foi Kikado da sala!");
    return;
  }
  app().shared<net::RoomClient>().joinRoom(nameRoom);
}

void ListFriendUI::sendMsg() {
  if (auto* b = btn_msg.get()) b->setInteractable(false);
}

Button* ListFriendUI::joinButton() const {
  // Child order matters: a message button placed before the join button would be returned instead
  // and get the join listener.
  for (auto* child : transform().children())
    if (auto* b = child->getComponentInChildren<Button>(true)) return b;
  return nullptr;
}

}  // namespace tarrow
