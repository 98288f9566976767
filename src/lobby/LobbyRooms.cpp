// The lobby screen's rooms: ranked matchmaking, custom, duel and training rooms, the
// inside-room card with its roster, the master's start, leaving and master switches.
#include <algorithm>
#include <cctype>

#include "lobby/Catalogue.h"
#include "lobby/LobbyKeys.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/PlayerListEntry.h"
#include "lobby/RoomKinds.h"
#include "economy/avatar.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {

// Loaded by name in startTraining(), so a training match does not depend on the "mapa" stored in
// its room.
constexpr const char* kTrainingScene = "__treino";
constexpr const char* kLeaderSuffix = "<color=red>  (LIDER)</color>";

// A missing key and a value that does not read as a string both give an empty string, so callers
// can compare the result without a presence check.
std::string text(const net::PropertyMap& props, const char* key) {
  auto it = props.find(key);
  return it == props.end() ? std::string() : net::valueAs<std::string>(it->second).value_or(std::string());
}

// Players present: a place kept for one who left is no player in the room.
std::string countText(const net::CurrentRoom& room) {
  // With two active players in a three-place room this gives "2/3".
  return std::to_string(room.activePlayerCount()) + "/" + std::to_string(room.maxPlayers);
}

// A reference that yields no object is skipped, so callers need not check their panels first.
void show(const Ref<GameObject>& o, bool shown) {
  if (auto* p = o.get()) p->setActive(shown);
}

}  // namespace

// Empty outside a room. No kind has an empty "mod", so comparing the result with a kind then
// simply fails.
std::string LobbyMainPanel::roomMod() const {
  const net::CurrentRoom* r = room().room();
  return r ? text(r->customProperties, roomkeys::mod) : std::string();
}

// No value means no room, no "mapa" property or one that is not an int32. It is kept apart from 0
// because 0 is a valid course index.
std::optional<int> LobbyMainPanel::roomMapa() const {
  const net::CurrentRoom* r = room().room();
  if (!r) return std::nullopt;
  auto it = r->customProperties.find(roomkeys::mapa);
  if (it == r->customProperties.end()) return std::nullopt;
  if (auto v = net::valueAs<int32_t>(it->second)) return *v;
  return std::nullopt;
}

// The same index can name two courses: "mapa" 2 is looked up in the ranked list for "rankead" and
// in the custom list for any other mod. Callers must handle a null entry.
const ModGame* LobbyMainPanel::entryFor(const std::string& mod, int mapa) const {
  return mod == roomkinds::rankead.mod ? catalogue->ranked(mapa) : catalogue->custom(mapa);
}

// ---- ranked matchmaking ------------------------------------------------------------------

bool LobbyMainPanel::joinRandomOf(const RoomKind& kind) {
  // Only rooms of the kind asked for: a ranked player in a duel room would have no card.
  if (!room().joinRandomRoom({{roomkeys::mod, std::string(kind.mod)}})) {
    app().log().infof("no random join for a {} room: not connected and ready", kind.mod);
    return false;
  }
  // Set once the request is out, so that onJoinRandomFailed() can open a room of the same kind.
  // The kind is later compared by address, so pass the roomkinds constant itself and not a copy.
  randomJoinFor_ = &kind;
  return true;
}

void LobbyMainPanel::OnJoinRandomRoomButtonClicked() {
  // The flag lives from the request sent until the room is left or the request fails.
  if (joinRandomOf(roomkinds::rankead)) mapas.Rankead = true;
}

// A search that finds nothing leads to a new room: a duel room if the search was for x1, otherwise
// a ranked one. The exchange clears the remembered kind, so a later failure cannot reuse it.
void LobbyMainPanel::onJoinRandomFailed(net::FailureCode, const std::string&) {
  const RoomKind* kind = std::exchange(randomJoinFor_, nullptr);
  bool created = false;
  if (room().isConnectedAndReady()) created = kind == &roomkinds::x1 ? createDuelRoom() : createRankedRoom();
  // No request went out, so no failed creation or left room will follow to take the flag down.
  if (!created) mapas.Rankead = false;
  refreshStatus();
}

// True means the request was sent, not that the room exists. The drawn index travels in "mapa", so
// all who join resolve the same course.
bool LobbyMainPanel::createRankedRoom() {
  Random& random = app().random();
  int count = static_cast<int>(catalogue->modgameRankead.size());
  return room().createRoom(rankedRoomName(random), roomOptions(roomkinds::rankead, rankedMapa(random, count)));
}

// Watches for a full ranked room and arms its start on the master alone. LoadMap is the latch:
// without it every further frame with a full room would queue another StartRankead().
void LobbyMainPanel::LateUpdate() {
  net::RoomClient& rooms = room();
  // inRoom() has to pass before the next line dereferences the room.
  if (!rooms.isMasterClient() || !rooms.isConnected() || !rooms.inRoom() || LoadMap) return;
  const net::CurrentRoom& r = *rooms.room();
  if (r.playerCount() != r.maxPlayers || roomMod() != roomkinds::rankead.mod) return;
  invoke("StartRankead", kRankedStartSeconds, [this] { StartRankead(); });
  LoadMap = true;
}

// Tests the room again, because a player may have left during the delay since LateUpdate() armed
// the start.
void LobbyMainPanel::StartRankead() {
  net::RoomClient& rooms = room();
  const net::CurrentRoom* r = rooms.room();
  // inRoom() comes first so that r is not dereferenced outside a room.
  if (!rooms.inRoom() || r->playerCount() != r->maxPlayers) {
    LoadMap = false;  // armed again when the room fills
    return;
  }
  std::optional<int> mapa = roomMapa();
  const ModGame* entry = mapa ? entryFor(roomMod(), *mapa) : nullptr;
  if (!entry) {
    app().log().errorf("room '{}': \"mapa\" {} is outside the catalogue; the match does not start", r->name,
                       mapa ? std::to_string(*mapa) : std::string("(absent)"));
    return;  // LoadMap stays set: no retry every 3 s
  }
  // Hidden and closed before the scene loads, so that nobody is matched into a game already
  // starting.
  rooms.setRoomVisible(false);
  rooms.setRoomOpen(false);
  rooms.loadScene(entry->NameScene);
}

// ---- custom, duel and training rooms -----------------------------------------------------

void LobbyMainPanel::OnCreateRoomButtonClicked() {
  // Without the hub the creation is refused as well, since spendCardOnCreatedRoom() charges the
  // card through it.
  CnCCEvents* hub = eventsmng.get();
  if (!hub || hub->count < 1) {
    notice("Você não possui Cartão para Criar sala, vá até a loja e compre um cartão de sala personalizada!");
    return;
  }
  // A selection of 0 gives 2 places and 5 gives 5, while 9 gives no size and ends the click here.
  std::optional<int> size = customRoomSize(mapas.maxPlayerSelectd);
  if (!size) return;
  if (customRoom_) return;  // one request at a time: its card is not spent yet
  // The code stays empty until requestCustomRoom() draws one; the final 0 is the number of code
  // clashes so far.
  customRoom_ = CustomRequest{{}, *size, 0};
  requestCustomRoom();
}

// Needs customRoom_ to be set. Each call draws a new code, which is why a clash can be retried by
// calling it again; the size stays as first chosen, while the course is read from the card anew.
void LobbyMainPanel::requestCustomRoom() {
  customRoom_->code = roomCode(app().random());
  if (!room().createRoom(customRoom_->code, roomOptions(roomkinds::custom, mapas.currentSelectMapa, customRoom_->size))) {
    app().log().warning("custom room not requested: not connected; no card spent");
    // Without this reset the create button would stay dead, as its handler returns while a request
    // is pending.
    customRoom_.reset();
  }
}

// Serves failed creations of every kind. A pending customRoom_ marks the failure as one of the
// custom request; otherwise the flag and the status are all there is to put right.
void LobbyMainPanel::onCreateRoomFailed(net::FailureCode code, const std::string&) {
  mapas.Rankead = false;
  if (customRoom_) {
    // Codes are few (11,664): one in use is drawn again; the card waits for a room made.
    if (code == net::FailureCode::RoomExists && ++customRoom_->clashes < kCodeClashTries) {
      // The clash is counted before the test, so the limit covers the first code too: a limit of 3
      // would allow three codes in all, the first and two redraws.
      app().log().infof("codigo {} em uso; outro codigo", customRoom_->code);
      requestCustomRoom();
    } else {
      app().log().warningf("custom room {} not created; no card spent", customRoom_->code);
      customRoom_.reset();
    }
  }
  refreshStatus();
}

// Also runs when joining a room made by someone else, so the room's name must equal the code
// requested here before a card is charged.
void LobbyMainPanel::spendCardOnCreatedRoom() {
  const net::CurrentRoom* r = room().room();
  if (!customRoom_ || !r || r->name != customRoom_->code) return;
  // Cleared before the charge, so a second call for the same room returns at the test above.
  customRoom_.reset();
  if (auto* hub = eventsmng.get()) hub->Update_ROOM(1);  // the menu player spends the card on it
}

void LobbyMainPanel::OnEnterRoomButtonClicked() {
  std::string code = mapas.Sala_C_codigoSala ? mapas.Sala_C_codigoSala->text() : std::string();
  if (code.empty() || code.size() > kMaxRoomNameLength) {
    app().log().warningf("codigo invalido ({} caracteres)", code.size());
    return;
  }
  // Codes are made in upper case, so "b3k7" has to become "B3K7" to match. The unsigned char
  // parameter matters: std::toupper is undefined for the negative values a plain char can hold.
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
  auto& settings = app().settings();
  app().log().infof("codigo: {}", settings.getString(keys::lastroom));
  // joinedCustomRoom() stores the name of the room entered, so a match means the player was in
  // this very room last. The stored name is upper case, hence the comparison after the conversion.
  if (settings.getString(keys::lastroom) == code) {
    app().log().info("falha na sala");
    notice("Você saiu ou foi kikado, aguarde 60s");
    // Overwriting the stored name with "0" lets the same code through again once the delay is
    // over.
    invoke("returnSala", kCodeReleaseSeconds, [this] { app().settings().setString(keys::lastroom, "0"); });
  } else {
    room().joinRoom(code);
  }
  app().log().infof("codigo da sala:{}", code);
}

// The opening does not happen in this call but in onJoinRandomFailed(), once the search has come
// back empty.
void LobbyMainPanel::X1Doscria() {
  // A duel room waiting for its second player is joined first; otherwise one is opened.
  joinRandomOf(roomkinds::x1);
}

// True means the request was sent; the room itself is confirmed later by onJoinedRoom().
bool LobbyMainPanel::createDuelRoom() {
  // The course on the creator's card: a draw could land on the free-play training course,
  // whose match has no end.
  if (!room().createRoom(duelRoomName(app().random()), roomOptions(roomkinds::x1, mapas.currentSelectMapa))) return false;
  app().log().info("criado______________");
  return true;
}

void LobbyMainPanel::MapTreining() {
  room().createRoom(trainingRoomName(app().random()), roomOptions(roomkinds::training, 2));
  refreshStatus();
}

// OnLeaveGameButtonClicked() sets BoolOpenMapTraining, so a player who leaves during the delay is
// not pulled into the training scene afterwards.
void LobbyMainPanel::startTraining() {
  if (!BoolOpenMapTraining) room().loadScene(kTrainingScene);
}

// ---- in a room ---------------------------------------------------------------------------

void LobbyMainPanel::showCountText(GameObject* panel) {
  const net::CurrentRoom* r = room().room();
  if (!panel || !r) return;
  panel->setActive(true);
  // The count is written to the Text on the panel's first child, so reordering the children in the
  // panel moves or loses it.
  const auto& children = panel->transform().children();
  if (children.empty()) return;
  if (auto* t = children.front()->getComponent<Text>()) t->setText(countText(*r));
}

// The card's count is updated for any room, the waiting panel's for ranked rooms alone. Outside a
// room both are passed over: r is null and roomMod() is empty.
void LobbyMainPanel::refreshInsideRoomCount() {
  const net::CurrentRoom* r = room().room();
  if (auto* t = mapas.Sala_P_jogaodres.get(); t && r) t->setText(countText(*r));
  if (roomMod() == roomkinds::rankead.mod) showCountText(JoinRandomRoomPanel.get());
}

// Branches on the room's own "mod", not on what this client asked for, so creator and joiners take
// the same path.
void LobbyMainPanel::onJoinedRoom() {
  std::string mod = roomMod();
  if (mod == roomkinds::rankead.mod) {
    showCountText(JoinRandomRoomPanel.get());
  } else if (mod == roomkinds::training.mod) {
    show(mapas.InSideRoom, false);
    showCountText(JoinRandomRoomPanel.get());
    invoke("startTraining", kTrainingStartSeconds, [this] { startTraining(); });
  } else if (mod == roomkinds::custom.mod || mod == roomkinds::x1.mod) {
    // Duel rooms pass here too without a charge: a name such as "x1@57" cannot equal a code such
    // as "B3K7".
    spendCardOnCreatedRoom();
    joinedCustomRoom(mod);
  } else {
    // Still a way out: the waiting panel with its count and leave button.
    app().log().warningf("room '{}' has an unknown \"mod\" '{}'", room().room()->name, mod);
    showCountText(JoinRandomRoomPanel.get());
  }
  refreshStatus();
}

// Needs a current room, which is dereferenced unchecked. It fills the card, then builds one roster
// row for each player already present.
void LobbyMainPanel::joinedCustomRoom(const std::string& mod) {
  net::RoomClient& rooms = room();
  const net::CurrentRoom& r = *rooms.room();
  auto& settings = app().settings();
  if (mod == roomkinds::x1.mod) settings.setString(keys::x1, "true");
  settings.setString(keys::lastroom, r.name);
  show(mapas.CreateOrJoinRoom, false);
  show(mapas.InSideRoom, true);  // the card holds the leave button (ranked joins never land here)

  if (auto* t = mapas.Sala_P_jogaodres.get()) t->setText(countText(r));
  if (auto* t = mapas.Sala_P_codsala.get()) t->setText(r.name);
  // Duel rooms use the custom list as well, because their index comes from the creator's custom
  // card.
  std::optional<int> mapa = roomMapa();
  const ModGame* entry = mapa ? catalogue->custom(*mapa) : nullptr;
  if (!entry)
    app().log().warningf("room '{}': \"mapa\" {} is outside the catalogue", r.name,
                         mapa ? std::to_string(*mapa) : std::string("(absent)"));
  // An unknown course does not stop the join; the texts are blanked so that none from an earlier
  // room remain.
  if (auto* t = mapas.Sala_P_descricaoTxt.get()) t->setText(entry ? entry->DescriptionMod : std::string());
  if (auto* t = mapas.Sala_P_tituloTxt.get()) t->setText(entry ? entry->NameMod : std::string());
  if (auto* i = mapas.Sala_P_icon.get(); i && entry) i->setSprite(entry->Icon);
  show(mapas.btn_stargamePersonalizado, rooms.isMasterClient());

  clearRoomList();
  if (!playerListEntries) playerListEntries.emplace();
  bool master = rooms.isMasterClient();
  for (const net::Player* p : rooms.playerList()) {
    PlayerListEntry* row = addRosterRow(*p, false);
    if (!row) continue;
    // Only an explicit "false" opts out: a player without the property reads as an empty string
    // and still gets the button.
    if (!master && !p->isLocal && text(p->customProperties, playerkeys::addfriend) != "false")
      if (Button* b = row->addFriend.get()) {
        b->gameObject().setActive(true);
        // The click comes long after this loop, so the listener keeps a copy of the nickname and
        // Refs it can test instead of raw pointers.
        b->onClick.addListener([self = Ref<LobbyMainPanel>(this), nick = p->nickname, button = Ref<Button>(b)] {
          if (auto* s = self.get()) s->addFriendRoom(nick, button.get());
        });
      }
    // Must follow addRosterRow(), whose Initialize() sets the plain nickname and would overwrite
    // the suffix.
    if (p->actorNumber == r.masterActor)
      if (auto* t = row->PlayerNameText.get()) t->setText(t->text() + kLeaderSuffix);
  }
  show(StartGameButton, CheckPlayersReady());
  rooms.setPlayerProperties({{playerkeys::PlayerLoadedLevel, false}});
}

// Builds a row under the panel and registers it by actor number, the key by which onPlayerLeft()
// and onPlayerPropertiesChanged() find it. Returns null with nothing registered if the template
// gives no row, so callers must check.
PlayerListEntry* LobbyMainPanel::addRosterRow(const net::Player& player, bool activebuttom) {
  GameObject* o = app().instantiate(playerListTemplate, Vec3(0.0f), maths::identity(), InsideRoomPanel.get());
  auto* row = o ? o->getComponent<PlayerListEntry>() : nullptr;
  if (!row) {
    app().log().errorf("roster row template '{}' is missing", playerListTemplate);
    // An object without the row component would otherwise stay in the panel with no roster entry
    // to remove it by.
    if (o) app().destroy(o);
    return nullptr;
  }
  o->transform().setLocalScale(Vec3(1.0f));
  // Has to precede Initialize(), which checks the avatar index against this list.
  if (auto* a = avatars.get()) row->avatar = a->avatares;
  const net::PropertyMap& props = player.customProperties;
  std::string status = text(props, playerkeys::status);
  auto badge = [&](const Color& nameColor) {
    if (auto* v = row->vip.get()) v->gameObject().setActive(true);
    if (auto* t = row->PlayerNameText.get()) t->setColor(nameColor);
  };
  if (status == "vip" || status == "betavip") badge(PlayerListEntry::kVipColor);
  if (status == "adm" || status == "gm" || status == "influencer") badge(PlayerListEntry::kStaffColor);
  // Picture 0 stands in when the property is absent or not an int32.
  int avatar = 0;
  if (auto it = props.find(playerkeys::avatar); it != props.end()) avatar = net::valueAs<int32_t>(it->second).value_or(0);
  row->Initialize(player.actorNumber, player.nickname, text(props, playerkeys::verificado) == "sim", avatar,
                  activebuttom);
  // A player who was ready before this row existed sends no new change, so the mark is taken from
  // the current properties.
  if (auto it = props.find(playerkeys::IsPlayerReady); it != props.end())
    row->SetPlayerReady(net::valueAs<bool>(it->second).value_or(false));
  if (!playerListEntries) playerListEntries.emplace();
  (*playerListEntries)[player.actorNumber] = row;
  return row;
}

void LobbyMainPanel::onPlayerEntered(const net::Player& player) {
  PlayerListEntry* row = addRosterRow(player, true);
  if (row && room().isMasterClient())
    if (Button* k = row->kick.get()) {
      k->gameObject().setActive(true);
      row->kickplayer = player.actorNumber;
      // The actor number is copied because player is a reference parameter and the click comes
      // after this call has ended.
      k->onClick.addListener([self = Ref<LobbyMainPanel>(this), actor = player.actorNumber] {
        if (auto* s = self.get()) s->kickplayer(actor);
      });
    }
  if (row && text(player.customProperties, playerkeys::addfriend) != "false")
    if (Button* b = row->addFriend.get()) {
      b->gameObject().setActive(true);
      b->onClick.addListener([self = Ref<LobbyMainPanel>(this), nick = player.nickname, button = Ref<Button>(b)] {
        if (auto* s = self.get()) s->addFriendRoom(nick, button.get());
      });
    }
  // A newcomer who has not yet published IsPlayerReady makes the check fail, which takes the start
  // button away again.
  show(StartGameButton, CheckPlayersReady());
  refreshInsideRoomCount();
  refreshStatus();
}

void LobbyMainPanel::onPlayerLeft(const net::Player& player) {
  if (playerListEntries)
    if (auto it = playerListEntries->find(player.actorNumber); it != playerListEntries->end()) {
      if (auto* row = it->second.get()) app().destroy(&row->gameObject());
      playerListEntries->erase(it);
    }
  // If the one who left was the last not ready, the remaining players may now pass the check.
  show(StartGameButton, CheckPlayersReady());
  refreshInsideRoomCount();
  refreshStatus();
}

void LobbyMainPanel::onPlayerPropertiesChanged(const net::Player& player, const net::PropertyMap& changes) {
  if (!playerListEntries) playerListEntries.emplace();
  auto ready = changes.find(playerkeys::IsPlayerReady);
  // Changes without IsPlayerReady, such as a new score, leave the mark as it is.
  if (auto it = playerListEntries->find(player.actorNumber); it != playerListEntries->end() && ready != changes.end())
    if (auto* row = it->second.get()) row->SetPlayerReady(net::valueAs<bool>(ready->second).value_or(false));
  show(StartGameButton, CheckPlayersReady());
}

// False on every client but the master, so passing the result to show() also hides the button for
// the others. A missing property counts as not ready: one player ready and one without the
// property gives false.
bool LobbyMainPanel::CheckPlayersReady() const {
  net::RoomClient& rooms = room();
  if (!rooms.isMasterClient()) return false;
  for (const net::Player* p : rooms.playerList()) {
    auto it = p->customProperties.find(playerkeys::IsPlayerReady);
    if (it == p->customProperties.end() || !net::valueAs<bool>(it->second).value_or(false)) return false;
  }
  return true;
}

// Called by the master's own roster row after its ready toggle.
void LobbyMainPanel::LocalPlayerPropertiesUpdated() { show(StartGameButton, CheckPlayersReady()); }

void LobbyMainPanel::OnStartGameButtonClicked() {
  net::RoomClient& rooms = room();
  if (!rooms.inRoom()) return;
  // The course every member's card shows: the room's "mapa", not this device's card.
  std::optional<int> mapa = roomMapa();
  const ModGame* entry = mapa ? entryFor(roomMod(), *mapa) : nullptr;
  // Tested before the room is closed, so a room with an unknown course stays open.
  if (!entry) {
    app().log().errorf("room '{}': \"mapa\" {} names no course to start", rooms.room()->name,
                       mapa ? std::to_string(*mapa) : std::string("(absent)"));
    return;
  }
  rooms.setRoomOpen(false);
  rooms.setRoomVisible(false);
  rooms.loadScene(entry->NameScene);
}

void LobbyMainPanel::kickEveryone(bool includingSelf) {
  net::RoomClient& rooms = room();
  // The actor numbers are collected first because expelling players could change the list while it
  // is being walked.
  std::vector<int> actors;
  for (const net::Player* p : rooms.playerList())
    if (includingSelf || !p->isLocal) actors.push_back(p->actorNumber);
  for (int actor : actors) kickplayer(actor);
}

void LobbyMainPanel::OnLeaveGameButtonClicked() {
  BoolOpenMapTraining = true;
  net::RoomClient& rooms = room();
  // Has to come before leaveRoom(), while this client is still the master and the room can still
  // be read. Ranked rooms are spared, so their other players can go on waiting.
  if (rooms.isMasterClient() && roomMod() != roomkinds::rankead.mod) kickEveryone(false);
  rooms.leaveRoom(true);
}

void LobbyMainPanel::kickplayer(int actor) { room().expel(actor); }

// Destroys the row objects before dropping the map that refers to them. Afterwards the optional is
// empty, so users of the roster test it or create it anew.
void LobbyMainPanel::clearRoster() {
  if (playerListEntries)
    for (auto& [actor, row] : *playerListEntries)
      if (auto* r = row.get()) app().destroy(&r->gameObject());
  playerListEntries.reset();
}

void LobbyMainPanel::onLeftRoom() {
  // The duel bonus belongs to the duel of the room just left: no later result may pay it.
  app().settings().deleteKey(keys::x1);
  mapas.Rankead = false;
  LoadMap = false;  // a start that never loaded its course must not block the next ranked room
  show(mapas.CreateOrJoinRoom, false);
  show(mapas.InSideRoom, false);
  show(mapas.InSideRoomRankead, false);
  show(JoinRandomRoomPanel, false);
  app().log().info("sai da sala");
  clearRoster();
  refreshStatus();
}

void LobbyMainPanel::onMasterSwitched(const net::Player& newMaster) {
  net::RoomClient& rooms = room();
  // Every client refreshes the status below, but the start buttons and expulsions are for the new
  // master alone.
  if (newMaster.isLocal) {
    show(StartGameButton, CheckPlayersReady());
    // A duel whose host dropped is the new master's to start.
    if (roomMod() == roomkinds::x1.mod) show(mapas.btn_stargamePersonalizado, true);
    // A custom room does not outlive its master: the new one sends everyone away.
    if (roomMod() == roomkinds::custom.mod) kickEveryone(false);
  }
  if (auto* t = infoStatus.get()) t->setText(std::string("Status:") + rooms.stateName());
  app().log().infof("{}", rooms.stateName());
}

void LobbyMainPanel::espectador() { app().settings().setString(keys::Espectador, "1"); }

// Stored as int32_t because addRosterRow() reads the avatar back as that type.
void LobbyMainPanel::alterarAvatar(int id) { room().localPlayerProperties()[playerkeys::avatar] = int32_t{id}; }

}  // namespace tarrow
