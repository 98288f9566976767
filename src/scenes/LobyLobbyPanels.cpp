// The lobby screen: connection status and servers, ranked, duel and training buttons, the
// room-creation card, the inside-room card with its roster, the waiting panel and the
// friend panel. Its controller lives beside the screens so hiding one never stops it.
#include <algorithm>
#include <cctype>

#include "economy/avatar.h"
#include "economy/Network_BasePlayer.h"
#include "lobby/LobbyMainPanel.h"
#include "profile/Conexao.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {

using Lobby = LobbyMainPanel;

/// A press of the button runs fn on the lobby while it lives.
template <class Fn>
void onLobby(Button* b, Lobby* lobby, Fn fn) {
  // Meant for actions that a bare method pointer cannot carry, such as NextAndBackMapa(true). The
  // listener keeps its own copy of fn, so fn must not capture references to locals of the code
  // that wires it.
  b->onClick.addListener([ref = Ref<Lobby>(lobby), fn] {
    if (auto* l = ref.get()) fn(*l);
  });
}

// Fills the server panel with a button per configured region, then wires entering and leaving the
// lobby. Each button closes the panel and logs in with its region's code.
void addServerChoice(App& app, Lobby* lobby) {
  GameObject* server = kit::openedPanel(app, "Canvas/Lobby/server", "Canvas/Lobby/btn_trocarServidor");
  lobby->server = server;
  // One button per region of the deployment, from the screen's template, in the panel's grid.
  for (const auto& [code, address] : app.config().withPrefix("rooms.region.")) {
    GameObject* o = app.instantiate("ServerButton", Vec3(0.0f), maths::identity(), server);
    if (!o) {  // the screen file lost its template (logged); a bare button keeps the region reachable
      o = app.createObject("btn", server);
      o->addComponent<Button>();
    }
    // The name has to be set before the lookup below, which finds the button by the path ending in
    // it: code "eu" gives "btn_eu" and the caption "EU".
    o->setName("btn_" + code);
    std::string shown = code;
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char can hold.
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return std::toupper(c); });
    // The bare fallback button gets no Text here, so it may have no caption to set.
    if (auto* caption = o->getComponent<Text>()) caption->setText(shown);
    Button* b = kit::widget<Button>(app, "Canvas/Lobby/server/btn_" + code);
    // The listener copies the code, because the loop's binding is gone by the time of a press.
    // Panel and lobby are checked separately, so one being gone does not stop the other's step.
    b->onClick.addListener([ref = Ref<Lobby>(lobby), panel = Ref<GameObject>(server), code = code] {
      if (auto* p = panel.get()) p->setActive(false);
      if (auto* l = ref.get()) l->OnLoginButtonClicked(code);
    });
    // Keeps each button together with its code, so the lobby can tell which region a button
    // belongs to.
    lobby->btn_serverOnline.push_back({b, code});
  }
  kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_entrarLobby"), lobby, &Lobby::OnRoomListButtonClicked);
  kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_sairLobby"), lobby, &Lobby::OnBackButtonClicked);
}

// Connects the room-creation card to the lobby: its fields show the chosen map and mode, and its
// buttons step through them, create a room or enter one.
void addCreationCard(App& app, Lobby* lobby) {
  const std::string card = "Canvas/Lobby/CreateOrJoinRoom/";
  // Has to be a reference: the assignments below fill the lobby's own member, and a copy would
  // lose them.
  mapas& m = lobby->mapas;
  m.CreateOrJoinRoom = kit::openedPanel(app, "Canvas/Lobby/CreateOrJoinRoom", "Canvas/Lobby/btn_personalizado");
  m.Sala_C_codigoSala = kit::widget<InputField>(app, card + "Sala_C_codigoSala");
  m.Sala_C_tituloTxt = kit::widget<Text>(app, card + "Sala_C_tituloTxt");
  m.Sala_C_descricaoTxt = kit::widget<Text>(app, card + "Sala_C_descricaoTxt");
  m.Sala_C_icon = kit::widget<Image>(app, card + "Sala_C_icon");
  m.Sala_C_modoSelecionado = kit::widget<Text>(app, card + "Sala_C_modoSelecionado");
  // Puts the card's path in front, so "btn_criar" becomes
  // "Canvas/Lobby/CreateOrJoinRoom/btn_criar".
  auto button = [&](const char* name) { return kit::widget<Button>(app, card + name); };
  // Next and back share one method, with true for next and false for back; the mode buttons below
  // follow the same rule.
  onLobby(button("btn_nextMapa"), lobby, [](Lobby& l) { l.NextAndBackMapa(true); });
  onLobby(button("btn_backMapa"), lobby, [](Lobby& l) { l.NextAndBackMapa(false); });
  onLobby(button("btn_nextModo"), lobby, [](Lobby& l) { l.NextAndBackMod(true); });
  onLobby(button("btn_backModo"), lobby, [](Lobby& l) { l.NextAndBackMod(false); });
  kit::onClick(button("btn_criar"), lobby, &Lobby::OnCreateRoomButtonClicked);
  kit::onClick(button("btn_entrar"), lobby, &Lobby::OnEnterRoomButtonClicked);
}

// Connects the inside-room card, the ranked card and the waiting panel. Leaving runs the same
// handler from the room and from the waiting panel.
void addInsideRoomCards(App& app, Lobby* lobby) {
  const std::string inside = "Canvas/Lobby/InSideRoom/";
  mapas& m = lobby->mapas;
  m.InSideRoom = kit::object(app, "Canvas/Lobby/InSideRoom");
  m.Sala_P_tituloTxt = kit::widget<Text>(app, inside + "Sala_P_tituloTxt");
  m.Sala_P_descricaoTxt = kit::widget<Text>(app, inside + "Sala_P_descricaoTxt");
  m.Sala_P_icon = kit::widget<Image>(app, inside + "Sala_P_icon");
  m.Sala_P_jogaodres = kit::widget<Text>(app, inside + "Sala_P_jogaodres");
  m.Sala_P_codsala = kit::widget<Text>(app, inside + "Sala_P_codsala");
  Button* start = kit::onClick(kit::widget<Button>(app, inside + "btn_stargamePersonalizado"), lobby,
                               &Lobby::OnStartGameButtonClicked);
  // The lobby keeps the button's object here, not the Button itself; kit::onClick returns the
  // button it wired, which gives access to that object.
  m.btn_stargamePersonalizado = &start->gameObject();
  lobby->InsideRoomPanel = kit::object(app, inside + "InsideRoomPanel");
  // A second button with the same start handler as btn_stargamePersonalizado, so a change to
  // OnStartGameButtonClicked affects both.
  Button* ready = kit::onClick(kit::widget<Button>(app, inside + "StartGameButton"), lobby, &Lobby::OnStartGameButtonClicked);
  lobby->StartGameButton = &ready->gameObject();
  kit::onClick(kit::widget<Button>(app, inside + "btn_sair"), lobby, &Lobby::OnLeaveGameButtonClicked);

  m.InSideRoomRankead = kit::object(app, "Canvas/Lobby/InSideRoomRankead");

  // The waiting panel of ranked and training rooms: its first child is the count text.
  lobby->JoinRandomRoomPanel = kit::object(app, "Canvas/Lobby/JoinRandomRoomPanel");
  kit::widget<Text>(app, "Canvas/Lobby/JoinRandomRoomPanel/count");
  kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/JoinRandomRoomPanel/btn_sair"), lobby, &Lobby::OnLeaveGameButtonClicked);
}

// Connects the friend panel: its name field, its list, and the buttons that add, remove, refresh
// and switch between public and private.
void addFriendPanel(App& app, Lobby* lobby) {
  const std::string panel = "Canvas/Lobby/FriendsPanel/";
  // The button that opens the panel also runs verificarAmigos, the same method as btn_atualizar,
  // so opening the panel checks the friends without a further press.
  kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_amigos"), lobby, &Lobby::verificarAmigos);
  kit::openedPanel(app, "Canvas/Lobby/FriendsPanel", "Canvas/Lobby/btn_amigos");
  lobby->Friends.addAMigo = kit::widget<InputField>(app, panel + "addAMigo");
  // Uses the same setting and default of 12 as the nickname fields, so a name that fits there also
  // fits here.
  lobby->Friends.addAMigo->setCharacterLimit(app.config().getInt("menu.nickname.maxLength", 12));
  lobby->Friends.contentFriends = kit::object(app, panel + "contentFriends");
  kit::onClick(kit::widget<Button>(app, panel + "btn_adicionar"), lobby, &Lobby::AddFriends);
  kit::onClick(kit::widget<Button>(app, panel + "btn_excluir"), lobby, &Lobby::RemoveFriends);
  kit::onClick(kit::widget<Button>(app, panel + "btn_atualizar"), lobby, &Lobby::verificarAmigos);
  lobby->btn_publico = kit::onClick(kit::widget<Button>(app, panel + "btn_publico"), lobby, &Lobby::FriendPublic);
  lobby->btn_privado = kit::onClick(kit::widget<Button>(app, panel + "btn_privado"), lobby, &Lobby::FriendPrivado);
}

}  // namespace

// Needs s.player, s.conexao, s.hub and s.avatars to be set already. The lobby component is created
// first, because every helper below stores widgets in it or points button presses at it.
void addLobbyPanels(LobyScene& s) {
  App& app = s.app;
  auto* lobby = app.createObject("LobbyMainPanel")->addComponent<LobbyMainPanel>();
  lobby->eventsmng = s.hub;
  lobby->avatars = s.avatars;
  // The player gets its link to the lobby here and s.conexao gets one at the end, so both reach
  // the same component.
  s.player->lobby = lobby;
  lobby->infoStatus = kit::widget<Text>(app, "Canvas/Lobby/infoStatus");
  kit::shows(kit::widget<Button>(app, "Canvas/Menu/btn_lobby"), s.lobby);

  addServerChoice(app, lobby);
  kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_ranked"), lobby, &Lobby::OnJoinRandomRoomButtonClicked);
  kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_x1"), lobby, &Lobby::X1Doscria);
  // Pressing training again takes back an earlier leave, so the new room's start runs.
  onLobby(kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_treino"), lobby, &Lobby::CancelMapTraining), lobby,
          [](Lobby& l) { l.MapTreining(); });
  // As with the start buttons, the field holds the button's object, taken from the button that
  // kit::onClick returns.
  lobby->btn_espectador =
      &kit::onClick(kit::widget<Button>(app, "Canvas/Lobby/btn_espectador"), lobby, &Lobby::espectador)->gameObject();
  // These helpers each fill a different part of the lobby and look up their widgets by full path,
  // so none relies on another having run.
  addCreationCard(app, lobby);
  addInsideRoomCards(app, lobby);
  addFriendPanel(app, lobby);

  s.conexao->eventsmng = s.hub;
  s.conexao->lobby = lobby;
}

}  // namespace tarrow
