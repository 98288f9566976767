// The lobby screen's friend panel: the stored list, adding and removing friends, the lookup
// of who is online and in which room, and whether others may add this player.
#include <algorithm>

#include "lobby/LobbyKeys.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/ListFriendUI.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {

// Stands for having no list at all. It contains '&', which appendFriend refuses in a nickname, so
// it cannot collide with a stored friend.
constexpr const char* kNoFriends = "&null";
constexpr int kDefaultLookupLimit = 256;
constexpr size_t kDefaultIdLength = 64;

}  // namespace

std::vector<std::string> LobbyMainPanel::friendIds(const std::string& stored, bool hasList) {
  // Every name ends with "&": the empty piece after the last one (or of a lone "&") is no
  // friend, and looking it up would show a blank "Offline" row.
  std::vector<std::string> ids;
  size_t from = 0;
  for (size_t at; from <= stored.size(); from = at + 1) {
    at = std::min(stored.find('&', from), stored.size());
    if (at > from) ids.push_back(stored.substr(from, at - from));
  }
  if (!hasList || ids.empty()) return {kNoFriends};
  return ids;
}

/// Appends a nickname to the stored list; a name that would break the list's format is refused.
static bool appendFriend(App& app, const std::string& nick) {
  // An '&' inside a nickname would be read back as two friends, since friendIds splits on it.
  if (nick.find('&') != std::string::npos || nick.size() > kDefaultIdLength) {
    app.log().warningf("friend '{}' not added: a nickname holds no '&' and at most {} bytes", nick, kDefaultIdLength);
    return false;
  }
  auto& settings = app.settings();
  // The separator goes after each name, so "ana&" plus "bob" becomes "ana&bob&" and the next name
  // can be appended directly.
  settings.setString(keys::friends, settings.getString(keys::friends) + nick + "&");
  return true;
}

// Only hands the typed nickname to the event hub and stores nothing. FriendExist does the storing
// and reads the input field again, so the text has to stay there until then.
void LobbyMainPanel::AddFriends() {
  std::string nick = Friends.addAMigo ? Friends.addAMigo->text() : std::string();
  if (auto* hub = eventsmng.get()) hub->addFriend(nick);
}

void LobbyMainPanel::FriendExist() {
  InputField* input = Friends.addAMigo.get();
  std::string nick = input ? input->text() : std::string();
  // The result is not used: a refused nickname is logged, and the field is still cleared and the
  // list looked up again.
  appendFriend(app(), nick);
  if (input) input->setText({});
  verificarAmigos();
}

void LobbyMainPanel::addFriendRoom(const std::string& nick, Button* button) {
  // A refused nickname ends here, so no success notice appears and the button stays usable.
  if (!appendFriend(app(), nick)) return;
  if (auto* hub = eventsmng.get()) hub->MsgSucess("Amigo Adicionado.");
  if (button) button->setInteractable(false);
}

void LobbyMainPanel::RemoveFriends() {
  // Drops the whole list, not one friend. With the key gone, the lookup below asks for the "&null"
  // marker alone.
  app().settings().deleteKey(keys::friends);
  verificarAmigos();
}

// Starts the lookup that refreshes the panel; the rows themselves are built in onFriendList from
// the answer.
void LobbyMainPanel::verificarAmigos() {
  auto& settings = app().settings();
  std::vector<std::string> ids = friendIds(settings.getString(keys::friends), settings.hasKey(keys::friends));
  // The service answers no more IDs than its limit, and no ID longer than a name may be.
  size_t limit = static_cast<size_t>(app().config().getInt("rooms.limits.maxFriendLookup", kDefaultLookupLimit));
  size_t longest = static_cast<size_t>(app().config().getInt("rooms.limits.maxNameLength", kDefaultIdLength));
  std::vector<std::string> asked;
  size_t skipped = 0;
  // Overlong IDs do not use up the limit. With a limit of 256 and 300 entries of normal length,
  // the first 256 are asked for and 44 are counted as skipped.
  for (auto& id : ids) {
    if (id.size() > longest) ++skipped;
    else if (asked.size() < limit) asked.push_back(std::move(id));
    else ++skipped;
  }
  if (skipped > 0)
    app().log().warningf("friend list: {} of {} entries not looked up (at most {} IDs of {} bytes)", skipped, ids.size(),
                         limit, longest);
  if (!room().findFriends(asked)) app().log().info("friend lookup needs a connection outside a room");
}

void LobbyMainPanel::onFriendList(const std::vector<net::FriendInfo>& friends) {
  GameObject* content = Friends.contentFriends.get();
  if (!content) return;
  // Loops over a copy of the child list, so destroying rows cannot disturb the iteration.
  for (auto* child : std::vector<GameObject*>(content->transform().children())) app().destroy(child);
  for (const net::FriendInfo& f : friends) {
    // The old rows are already gone by now, so the marker leaves the panel empty.
    if (f.userId == kNoFriends) break;
    GameObject* o = app().instantiate(Friends.rowTemplate, Vec3(0.0f), maths::identity(), content);
    auto* row = o ? o->getComponent<ListFriendUI>() : nullptr;
    // Without the row component the remaining friends would fail the same way, so the stray object
    // is destroyed and the loop ends.
    if (!row) {
      app().log().errorf("friend row template '{}' is missing", Friends.rowTemplate);
      if (o) app().destroy(o);
      return;
    }
    if (auto* t = row->nome.get()) t->setText(f.userId);
    row->nameRoom = f.room;
    Button* join = row->joinButton();
    if (f.online) {
      // An online friend who is in no room has an empty room name, so there is nothing to join and
      // the button is disabled.
      if (join) join->setInteractable(!f.room.empty());
      app().log().info("jogadorOnline");
      app().log().infof("Nome: {}  : {} Jogador Online", f.userId, f.userId);
      if (auto* t = row->online.get()) t->setText("<color=cyan>Online</color>");
    } else {
      if (join) join->setInteractable(false);
      app().log().infof("Nome: {}  : {} Jogador Offline", f.userId, f.userId);
      if (auto* t = row->online.get()) t->setText("<color=cyan>Offline</color>");
    }
  }
}

void LobbyMainPanel::FriendPublic() {
  // Stored as the text "true" or "false", not as a number, so readers of this key must compare
  // strings.
  app().settings().setString(keys::addfriend, "true");
  setFriendButtons(true);
  publishProperties(true);
}

void LobbyMainPanel::FriendPrivado() {
  app().settings().setString(keys::addfriend, "false");
  setFriendButtons(false);
  publishProperties(true);
}

}  // namespace tarrow
