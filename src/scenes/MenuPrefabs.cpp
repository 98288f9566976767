/*
 * Ties the names used in the menu's row templates to C++ component members, then loads those
 * templates. registerMenuPrefabs() first puts the row types into the ComponentTypes shared through
 * the app, then reads rows.json, so the names are known by the time the file refers to them.
 */
#include "scenes/MenuPrefabs.h"

#include "lobby/ListFriendUI.h"
#include "lobby/PlayerListEntry.h"
#include "lobby/RoomListEntry.h"
#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "profile/ListRankUI.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow {

namespace {

// Each add() pairs a component's type name with a function that hands the reader one key and one
// member at a time. The quoted keys are separate from the member names, so renaming a member here
// leaves the file's key as it was.
void addRowTypes(ComponentTypes& types) {
  types.add<TypeMsgSystem>("TypeMsgSystem", [](FieldReader& r, TypeMsgSystem& c) {
    r("Icon", c.Icon);
    r("titulo", c.titulo);
    r("msg", c.msg);
    r("sliderBar", c.sliderBar);
    r("fill", c.fill);
    r("timeColdown", c.timeColdown);
  });
  types.add<ListRankUI>("ListRankUI", [](FieldReader& r, ListRankUI& c) {
    r("nome", c.nome);
    r("rank", c.rank);
    r("trofeu", c.trofeu);
    r("icon_1", c.icon_1);
    r("icon_2", c.icon_2);
    r("icon_3", c.icon_3);
    r("icon", c.icon);
    r("verificado", c.verificado);
    r("avatar", c.avatar);
  });
  types.add<ListFriendUI>("ListFriendUI", [](FieldReader& r, ListFriendUI& c) {
    r("nome", c.nome);
    r("rank", c.rank);
    r("online", c.online);
    r("icon", c.icon);
    r("verificado", c.verificado);
    r("btn_msg", c.btn_msg);
  });
  types.add<PlayerListEntry>("PlayerListEntry", [](FieldReader& r, PlayerListEntry& c) {
    r("PlayerNameText", c.PlayerNameText);
    r("PlayerColorImage", c.PlayerColorImage);
    r("PlayerReadyButton", c.PlayerReadyButton);
    r("PlayerReadyImage", c.PlayerReadyImage);
    r("verificado", c.verificado);
    r("icon", c.icon);
    r("kick", c.kick);
    r("addFriend", c.addFriend);
    r("vip", c.vip);
  });
  types.add<RoomListEntry>("RoomListEntry", [](FieldReader& r, RoomListEntry& c) {
    r("RoomNameText", c.RoomNameText);
    r("RoomPlayersText", c.RoomPlayersText);
    r("JoinRoomButton", c.JoinRoomButton);
  });
}

}  // namespace

void registerMenuPrefabs(App& app) {
  ComponentTypes& types = app.shared<ComponentTypes>();
  // One name stands for all five types, because addRowTypes() adds them together. A repeated call
  // therefore skips the registration but still loads the file again.
  if (!types.find("TypeMsgSystem")) addRowTypes(types);
  // A fault is logged with the file and entry; the rows that need a missing template say so.
  loadSceneFile(app, app.assetsDir() / "screens" / "loby" / "rows.json");
}

}  // namespace tarrow
