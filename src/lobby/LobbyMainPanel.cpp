// The lobby screen's connection side: identity, region, connecting and reconnecting, the
// status line, the capacity gate and the service's default lobby.
#include "lobby/LobbyMainPanel.h"

#include "lobby/Catalogue.h"
#include "lobby/LobbyKeys.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {

// Counts UTF-8 code points by leaving out continuation bytes (binary 10xxxxxx), so "João" gives 4
// although it takes 5 bytes. The nickname limit is thus in characters, and accents do not use it
// up.
size_t codePoints(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool isStaff(const std::string& status) { return status == "gm" || status == "adm" || status == "influencer"; }

}  // namespace

void LobbyMainPanel::Awake() {
  room().automaticallySyncScene = true;
  catalogue = &app().shared<Catalogue>();
  mapas.setOptions(*catalogue);
  cachedRoomList.clear();
  roomListEntries.clear();
  // Must follow the assignment of catalogue, because the inline SelectMapa dereferences that
  // pointer.
  SelectMapa(0);
  SelectMod(0);
}

// A stored region skips the server choice and logs in at once. Only the key's presence is tested
// here; a stored empty string is handled later, in OnLoginButtonClicked, by falling back to the
// default region.
void LobbyMainPanel::Start() {
  if (app().settings().hasKey(keys::servidor)) OnLoginButtonClicked();
  else if (auto* panel = server.get()) panel->setActive(true);
}

// ---- identity and login ------------------------------------------------------------------

bool LobbyMainPanel::applyIdentity(bool withAddfriend) {
  std::string name = app().settings().getString(keys::name);
  if (name.empty()) {
    app().log().error("Player Name is invalid.");
    return false;
  }
  // A name of 12 code points passes and one of 13 is replaced. The substitute is not written back
  // to the settings, so the next login draws a new number.
  if (codePoints(name) > kMaxNameLength) name = "Tarrow" + std::to_string(app().random().range(0, 99));
  net::RoomClient& rooms = room();
  rooms.setNickname(name);
  rooms.setUserId(name);  // friends find each other by this ID
  rooms.setAppVersion(app().config().get("app.version", "1.0"));
  publishProperties(withAddfriend);
  return true;
}

// Builds the set from the stored settings and replaces the local player's whole property set, so a
// property put there by other means, such as IsPlayerReady, is gone afterwards.
void LobbyMainPanel::publishProperties(bool withAddfriend) {
  auto& settings = app().settings();
  net::PropertyMap props{{playerkeys::verificado, settings.getString(keys::verificado)},
                         {playerkeys::avatar, int32_t{settings.getInt(keys::avatar)}},
                         {playerkeys::status, settings.getString(keys::status)}};
  if (withAddfriend) props[playerkeys::addfriend] = settings.getString(keys::addfriend);
  room().localPlayerProperties() = std::move(props);  // the set travels with every join
}

void LobbyMainPanel::OnLoginButtonClicked() {
  if (!applyIdentity(true)) return;
  auto& settings = app().settings();
  if (isStaff(settings.getString(keys::status)))
    if (auto* b = btn_espectador.get()) b->setActive(true);
  // Any value other than "true" or "false", such as an empty one, leaves both buttons as they are.
  std::string addfriend = settings.getString(keys::addfriend);
  if (addfriend == "false") setFriendButtons(false);
  else if (addfriend == "true") setFriendButtons(true);
  for (auto* b : {btn_privado.get(), btn_publico.get()})
    if (b) b->gameObject().setActive(true);
  app().log().infof("INFO:{}", settings.getInt(keys::avatar));
  room().setMasterMayExpel(true);
  std::string region = settings.getString(keys::servidor);
  connectTo(region.empty() ? net::RoomClient::kDefaultRegion : region);
}

// Switches region. The choice is stored first, so the next Start logs in to it. If the old
// connection is still closing, the region waits in switchingTo_ and onDisconnected makes the
// connection; otherwise connectTo runs right here.
void LobbyMainPanel::OnLoginButtonClicked(const std::string& sv) {
  net::RoomClient& rooms = room();
  bool wasConnected = rooms.state() != net::ClientState::Disconnected;
  if (wasConnected) rooms.disconnect();
  app().settings().setString(keys::servidor, sv);
  if (!applyIdentity(false)) return;
  app().log().infof("INFO:{}", app().settings().getInt(keys::avatar));
  rooms.setMasterMayExpel(true);
  // The old connection closes first; the new one is made when it has (onDisconnected).
  if (rooms.state() != net::ClientState::Disconnected) switchingTo_ = sv;
  else connectTo(sv);
}

void LobbyMainPanel::connectTo(const std::string& region) {
  net::RoomClient& rooms = room();
  rooms.setFixedRegion(region);
  if (rooms.state() != net::ClientState::Disconnected) {
    app().log().info("already connected to the room service");
  } else if (!rooms.connectUsingSettings()) {
    app().log().errorf("cannot connect to region '{}' (setting rooms.region.{})", region, region);
    scheduleReconnect();  // a start that failed at once is tried again, as a lost connection is
  }
  app().log().infof("Region: {}", region);
  refreshStatus();
}

void LobbyMainPanel::scheduleReconnect() { invoke("reconnect", kReconnectSeconds, [this] { reconnect(); }); }

void LobbyMainPanel::reconnect() {
  net::RoomClient& rooms = room();
  if (rooms.state() != net::ClientState::Disconnected) return;  // a region button was quicker
  // The previous address first; a client that never got one asks the settings again.
  if (!rooms.reconnect() && !rooms.connectUsingSettings()) {
    app().log().error("reconnection to the room server could not start; trying again later");
    scheduleReconnect();
  }
  refreshStatus();
}

// Only the button that would change the current state can be pressed: with publico true,
// btn_privado is enabled and btn_publico disabled.
void LobbyMainPanel::setFriendButtons(bool publico) {
  if (auto* b = btn_privado.get()) b->setInteractable(publico);
  if (auto* b = btn_publico.get()) b->setInteractable(!publico);
}

void LobbyMainPanel::setRegionButtons(bool interactable) {
  for (auto& r : btn_serverOnline)
    if (auto* b = r.button.get()) b->setInteractable(interactable);
}

void LobbyMainPanel::OnBackButtonClicked() {
  if (room().inLobby()) room().leaveLobby();
}

void LobbyMainPanel::OnRoomListButtonClicked() {
  if (!room().inLobby()) room().joinLobby();
}

void LobbyMainPanel::openURL(const std::string& url) { app().openURL(url); }

// ---- status line -------------------------------------------------------------------------

void LobbyMainPanel::updateStatusConnection(const std::string& state) {
  std::string text;
  if (state == "ConnectingToMasterServer") text = "Conectando..";
  else if (state == "ConnectedToMasterServer" || state == "Joined" || state == "JoinedLobby")
    text = "Conectado('" + room().fixedRegion() + "')";
  else if (state == "DisconnectingFromGameServer" || state == "Disconnected" || state == "Disconnecting")
    text = "Desconectado";
  if (auto* t = infoStatus.get()) t->setText("Status:" + text);
}

void LobbyMainPanel::refreshStatus() { updateStatusConnection(room().stateName()); }

void LobbyMainPanel::notice(const std::string& text) {
  if (auto* hub = eventsmng.get()) hub->infoMananger(text);
  else app().log().warningf("notice without a hub: {}", text);
}

// ---- capacity gate -----------------------------------------------------------------------

void LobbyMainPanel::FixedUpdate() { capacityGate(); }

void LobbyMainPanel::capacityGate() {
  net::RoomClient& rooms = room();
  if (!rooms.isConnected() || conectado || rooms.inRoom()) return;
  // No capacity known yet (a fresh install before the version answer): no gate.
  if (!app().settings().hasKey(keys::maxconneciton)) return;
  int max = app().settings().getInt(keys::maxconneciton);
  int n = rooms.countOfPlayers();
  if (n < max) {
    if (n <= 2) return;  // the count is not known yet
    app().log().infof("capacidade: {}/{}", n, max);
    conectado = true;
    return;
  }
  app().log().infof("capacidade: {}/{}", n, max);
  notice("Servidor Lotado, aguarde até que haja vagas.");
  rooms.disconnect();
  conectado = true;
  app().log().info("disconectado limite do serve excidido");
}

// ---- connection notifications ------------------------------------------------------------

void LobbyMainPanel::onConnected() {
  // If the connection drops within these two seconds, onDisconnected cancels the call and the
  // region buttons stay disabled.
  invoke("releaseServerButtons", kButtonReleaseSeconds, [this] { setRegionButtons(true); });
  refreshStatus();
}

void LobbyMainPanel::onConnectedToMaster() {
  // From here on, a drop by the server counts as a lost connection and not as a refused hello.
  welcomed_ = true;
  refreshStatus();
  room().joinLobby();
}

void LobbyMainPanel::onDisconnected(net::DisconnectCause cause) {
  cancelInvoke();  // the ranked and training starts, the code release, the button release
  LoadMap = false;  // the ranked start it marked was just dropped
  mapas.Rankead = false;
  randomJoinFor_ = nullptr;
  customRoom_.reset();  // a creation cut off by the loss made no room: no card spent
  setRegionButtons(true);  // while the chosen server is away the player may pick another
  app().log().infof("causa: {}", app().settings().getString(keys::lastroom));
  app().log().infof("causa:: {}", net::causeName(cause));
  conectado = false;
  refreshStatus();
  bool refused = cause == net::DisconnectCause::DroppedByServer || cause == net::DisconnectCause::ProtocolMismatch ||
                 cause == net::DisconnectCause::IdentityRefused;
  if (!welcomed_ && refused) {
    // The service turned the hello away (identity or version): say so on the status line.
    if (auto* t = infoStatus.get()) t->setText(std::string("Status:Recusado(") + net::causeName(cause) + ")");
    app().log().warningf("the room service refused this client: {}", net::causeName(cause));
  }
  welcomed_ = false;
  if (switchingTo_) {
    std::string region = *std::exchange(switchingTo_, std::nullopt);
    connectTo(region);
    return;
  }
  scheduleReconnect();
}

// Destroys the row objects as well as the map entries, since clearing the map alone would leave
// the rows on screen. A row that is already gone yields null and is skipped.
void LobbyMainPanel::clearRoomList() {
  cachedRoomList.clear();
  for (auto& [name, row] : roomListEntries)
    if (auto* o = row.get()) app().destroy(o);
  roomListEntries.clear();
}

void LobbyMainPanel::onJoinedLobby() {
  clearRoomList();
  refreshStatus();
}

void LobbyMainPanel::onLeftLobby() {
  clearRoomList();
  refreshStatus();
}

void LobbyMainPanel::onJoinRoomFailed(net::FailureCode, const std::string& message) {
  mapas.Rankead = false;
  app().log().infof("ErroRoom: {}", message);
  refreshStatus();
}

}  // namespace tarrow
