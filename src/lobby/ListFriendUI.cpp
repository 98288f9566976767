/*
 * Handles the row's clicks and builds its object tree in code: buildTemplate creates the children
 * and links them to the row's fields, and conectarSala either joins nameRoom or shows a notice.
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

void ListFriendUI::Start() {
  if (!events) events = app().findObjectOfType<CnCCEvents>();
}

void ListFriendUI::conectarSala() {
  if (app().settings().getString(keys::lastroom) == nameRoom) {
    // Looks again in case the hub was not in the scene when Start ran.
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
  // Takes the first button found in child order, so in the template btn_entrar has to stay ahead
  // of btn_msg.
  for (auto* child : transform().children())
    if (auto* b = child->getComponentInChildren<Button>(true)) return b;
  return nullptr;
}

GameObject* ListFriendUI::buildTemplate(App& app) {
  GameObject* root = app.createObject("ListFriendUI");
  auto* row = root->addComponent<ListFriendUI>();
  // The click listeners capture this Ref and test it on each click instead of keeping a bare
  // pointer to the row.
  Ref<ListFriendUI> ref(row);
  app.createObject("btn_entrar", root)->addComponent<Button>()->onClick.addListener([ref] {
    if (auto* r = ref.get()) r->conectarSala();
  });
  row->nome = app.createObject("nome", root)->addComponent<Text>();
  row->rank = app.createObject("rank", root)->addComponent<Text>();
  row->online = app.createObject("online", root)->addComponent<Text>();
  row->icon = app.createObject("icon", root)->addComponent<Image>();
  GameObject* badge = app.createObject("verificado", root);
  row->verificado = badge->addComponent<Image>();
  // The badge starts hidden; nothing in this class shows it.
  badge->setActive(false);
  row->btn_msg = app.createObject("btn_msg", root)->addComponent<Button>();
  row->btn_msg->onClick.addListener([ref] {
    if (auto* r = ref.get()) r->sendMsg();
  });
  return root;
}

}  // namespace tarrow
