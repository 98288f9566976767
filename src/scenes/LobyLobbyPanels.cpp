// The lobby screen: connection status and servers, ranked, duel and training buttons, the
// room-creation card, the inside-room card with its roster, the waiting panel and the
// friend panel. Its controller lives beside the screens so hiding one never stops it.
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

// Makes one button per "rooms.region." setting, so regions are added or removed in the
// configuration without touching this code. The panel starts hidden and btn_trocarServidor opens
// it.
void addServerChoice(App& app, Lobby* lobby, GameObject* screen) {
  GameObject* server = kit::panel(app, "server", screen, false);
  lobby->server = server;
  Ref<Lobby> ref(lobby);
  Ref<GameObject> panel(server);
  for (const auto& [code, address] : app.config().withPrefix("rooms.region.")) {
    Button* b = kit::button(app, "btn_" + code, server);
    // The init-capture copies the code into the listener, which outlives the loop and the map
    // entry that the binding refers to.
    b->onClick.addListener([ref, panel, code = code] {
      // The choice panel is hidden before the login call, so it is already out of the way whatever
      // the login then does.
      if (auto* p = panel.get()) p->setActive(false);
      if (auto* l = ref.get()) l->OnLoginButtonClicked(code);
    });
    // Keeps each button together with its region code, so the controller can match one to the
    // other without parsing object names.
    lobby->btn_serverOnline.push_back({b, code});
  }
  kit::opener(app, "btn_trocarServidor", screen, server);
  kit::button(app, "btn_entrarLobby", screen, lobby, &Lobby::OnRoomListButtonClicked);
  kit::button(app, "btn_sairLobby", screen, lobby, &Lobby::OnBackButtonClicked);
}

// Fills lobby->mapas through the reference m, so the assignments land in the controller itself.
// The card starts hidden, btn_personalizado opens it and btn_fechar hides it again.
void addCreationCard(App& app, Lobby* lobby, GameObject* screen) {
  mapas& m = lobby->mapas;
  GameObject* card = kit::panel(app, "CreateOrJoinRoom", screen, false);
  m.CreateOrJoinRoom = card;
  kit::opener(app, "btn_personalizado", screen, card);
  m.Sala_C_codigoSala = kit::input(app, "Sala_C_codigoSala", card);
  m.Sala_C_tituloTxt = kit::text(app, "Sala_C_tituloTxt", card);
  m.Sala_C_descricaoTxt = kit::text(app, "Sala_C_descricaoTxt", card);
  m.Sala_C_icon = kit::image(app, "Sala_C_icon", card);
  m.Sala_C_modoSelecionado = kit::text(app, "Sala_C_modoSelecionado", card);
  Ref<Lobby> ref(lobby);
  // Wires a button to a call that carries an argument, which the member-function form of
  // kit::button used below has no place for. The outer lambda may capture by reference because it
  // runs only during this function; the listener copies ref and fn because it is kept by the
  // button.
  auto step = [&](const char* name, auto fn) {
    kit::button(app, name, card)->onClick.addListener([ref, fn] {
      if (auto* l = ref.get()) fn(*l);
    });
  };
  step("btn_nextMapa", [](Lobby& l) { l.NextAndBackMapa(true); });
  step("btn_backMapa", [](Lobby& l) { l.NextAndBackMapa(false); });
  step("btn_nextModo", [](Lobby& l) { l.NextAndBackMod(true); });
  step("btn_backModo", [](Lobby& l) { l.NextAndBackMod(false); });
  kit::button(app, "btn_criar", card, lobby, &Lobby::OnCreateRoomButtonClicked);
  kit::button(app, "btn_entrar", card, lobby, &Lobby::OnEnterRoomButtonClicked);
  kit::closer(app, "btn_fechar", card);
}

// Builds the views for a player who is already in a room. They all start hidden, and the
// controller receives the objects so that it can switch them.
void addInsideRoomCards(App& app, Lobby* lobby, GameObject* screen) {
  mapas& m = lobby->mapas;
  GameObject* inside = kit::panel(app, "InSideRoom", screen, false);
  m.InSideRoom = inside;
  m.Sala_P_tituloTxt = kit::text(app, "Sala_P_tituloTxt", inside);
  m.Sala_P_descricaoTxt = kit::text(app, "Sala_P_descricaoTxt", inside);
  m.Sala_P_icon = kit::image(app, "Sala_P_icon", inside);
  m.Sala_P_jogaodres = kit::text(app, "Sala_P_jogaodres", inside);
  m.Sala_P_codsala = kit::text(app, "Sala_P_codsala", inside);
  // This button and StartGameButton below run the same handler, so OnStartGameButtonClicked has to
  // cope with a press from either. Both start inactive, and the controller is given their
  // GameObjects rather than the Buttons, since activity is a property of the object.
  Button* start = kit::button(app, "btn_stargamePersonalizado", inside, lobby, &Lobby::OnStartGameButtonClicked);
  start->gameObject().setActive(false);
  m.btn_stargamePersonalizado = &start->gameObject();
  lobby->InsideRoomPanel = kit::panel(app, "InsideRoomPanel", inside);
  Button* ready = kit::button(app, "StartGameButton", inside, lobby, &Lobby::OnStartGameButtonClicked);
  ready->gameObject().setActive(false);
  lobby->StartGameButton = &ready->gameObject();
  kit::button(app, "btn_sair", inside, lobby, &Lobby::OnLeaveGameButtonClicked);

  m.InSideRoomRankead = kit::panel(app, "InSideRoomRankead", screen, false);

  // The waiting panel of ranked and training rooms: its first child is the count text.
  GameObject* waiting = kit::panel(app, "JoinRandomRoomPanel", screen, false);
  // Has to be created before btn_sair to take the first place among the children; a child added
  // above it would be taken for the count text.
  kit::text(app, "count", waiting);
  kit::button(app, "btn_sair", waiting, lobby, &Lobby::OnLeaveGameButtonClicked);
  lobby->JoinRandomRoomPanel = waiting;
}

// Builds the friend panel, hidden at first. The name typed into addAMigo is the one input here,
// shared by the add and remove buttons.
void addFriendPanel(App& app, Lobby* lobby, GameObject* screen) {
  GameObject* friends = kit::panel(app, "FriendsPanel", screen, false);
  // This button carries two listeners: kit::button attaches verificarAmigos, and the lambda added
  // here shows the panel. Dropping the first would open the panel without asking for the list.
  kit::button(app, "btn_amigos", screen, lobby, &Lobby::verificarAmigos)->onClick.addListener(
      [panel = Ref<GameObject>(friends)] {
        if (auto* p = panel.get()) p->setActive(true);
      });
  // Uses the same length setting and default of 12 as the registration and nickname-change inputs,
  // so a name that could be entered there also fits here.
  lobby->Friends.addAMigo = kit::input(app, "addAMigo", friends, app.config().getInt("menu.nickname.maxLength", 12));
  lobby->Friends.contentFriends = kit::panel(app, "contentFriends", friends);
  kit::button(app, "btn_adicionar", friends, lobby, &Lobby::AddFriends);
  kit::button(app, "btn_excluir", friends, lobby, &Lobby::RemoveFriends);
  kit::button(app, "btn_atualizar", friends, lobby, &Lobby::verificarAmigos);
  Button* publico = kit::button(app, "btn_publico", friends, lobby, &Lobby::FriendPublic);
  Button* privado = kit::button(app, "btn_privado", friends, lobby, &Lobby::FriendPrivado);
  publico->gameObject().setActive(false);  // shown at login
  privado->gameObject().setActive(false);
  lobby->btn_publico = publico;
  lobby->btn_privado = privado;
}

}  // namespace

// Needs the spine's objects and s.player, so it runs after addHeaderPanel. The links go both ways:
// the controller gets the hub and avatars, while the player and Conexao each get a pointer to the
// controller.
void addLobbyPanels(LobyScene& s) {
  App& app = s.app;
  GameObject* screen = s.lobby;
  // Created without a parent, unlike the panels below, which hang under the lobby screen and
  // vanish with it.
  auto* lobby = app.createObject("LobbyMainPanel")->addComponent<LobbyMainPanel>();
  lobby->eventsmng = s.hub;
  lobby->avatars = s.avatars;
  s.player->lobby = lobby;
  lobby->infoStatus = kit::text(app, "infoStatus", screen);
  kit::opener(app, "btn_lobby", s.menu, screen);

  addServerChoice(app, lobby, screen);
  kit::button(app, "btn_ranked", screen, lobby, &Lobby::OnJoinRandomRoomButtonClicked);
  kit::button(app, "btn_x1", screen, lobby, &Lobby::X1Doscria);
  // Pressing training again takes back an earlier leave, so the new room's start runs.
  kit::button(app, "btn_treino", screen, lobby, &Lobby::CancelMapTraining)->onClick.addListener(
      [ref = Ref<Lobby>(lobby)] {
        if (auto* l = ref.get()) l->MapTreining();
      });
  Button* spectator = kit::button(app, "btn_espectador", screen, lobby, &Lobby::espectador);
  spectator->gameObject().setActive(false);  // staff only, shown at login
  lobby->btn_espectador = &spectator->gameObject();
  addCreationCard(app, lobby, screen);
  addInsideRoomCards(app, lobby, screen);
  addFriendPanel(app, lobby, screen);

  s.conexao->eventsmng = s.hub;
  s.conexao->lobby = lobby;
}

}  // namespace tarrow
