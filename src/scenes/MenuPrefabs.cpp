/*
 * Ties the names of the menu's row and pop-up prefabs to the buildTemplate functions of the
 * classes that use them, so a template's layout is changed in its class and not here.
 */
#include "scenes/MenuPrefabs.h"

#include "lobby/ListFriendUI.h"
#include "lobby/PlayerListEntry.h"
#include "lobby/RoomListEntry.h"
#include "platform/engine/App.h"
#include "profile/ListRankUI.h"
#include "profile/correio.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow {

void registerMenuPrefabs(App& app) {
  auto& prefabs = app.prefabs();
  prefabs.add("MsgSystem", &TypeMsgSystem::buildTemplate);
  prefabs.add("ListRankUI", &ListRankUI::buildTemplate);
  // Shares its builder with "ListRankUI", so a layout change there affects both.
  prefabs.add("MyRankUI", &ListRankUI::buildTemplate);
  prefabs.add("CorreioRow", &correio::buildTemplate);
  prefabs.add("PlayerListEntry", &PlayerListEntry::buildTemplate);
  prefabs.add("ListFriendUI", &ListFriendUI::buildTemplate);
  prefabs.add("RoomListEntry", &RoomListEntry::buildTemplate);
}

}  // namespace tarrow
