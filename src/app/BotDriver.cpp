#include "app/BotDriver.h"

#include <fmt/format.h>

#include "app/BotWidgets.h"
#include "economy/EconomyKeys.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/ModGame.h"
#include "match/AsteroidsGameManager.h"
#include "match/Player_NetConfig.h"
#include "match/Scene_NetConfig.h"
#include "match/sceneconfigNetwork.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/web/WebClient.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "scenes/LobyScene.h"

namespace tarrow::app {

namespace {

// A player does not press a button every frame: one press, then a look at what it did.
constexpr double kPressPause = 0.5;
// A registration whose answer is in and that leaves the form on screen this long was refused
// (a taken nickname).
constexpr double kRegistrationAnswerSeconds = 3.0;
// A room server that lets nobody into its lobby this long is not there.
// Longer than the lobby's wait before it reconnects, so a device that comes back to the lobby
// while its room server restarts is not given up on.
constexpr double kConnectSeconds = LobbyMainPanel::kReconnectSeconds + 20.0;
// A ranked press that left the device without a room this long is pressed again.
constexpr double kRequeueSeconds = 5.0;
// The result panel is read before the player leaves, as a person would.
constexpr double kResultReadingSeconds = 2.0;

template <class Controller>
Controller* sceneController(App& app) {
  GameObject* controller = app.findWithTag("GameController");
  return controller ? controller->getComponent<Controller>() : nullptr;
}

bool shown(const Ref<GameObject>& panel) { return panel.get() && panel->activeInHierarchy(); }

/// What the course's end panel says, once one is up.
struct EndPanel {
  bool won = false;
  std::string winner;
  const char* leaveButton = nullptr;  ///< the course's way back to the lobby
};

/// A training course has no end but the player's own finish line: its result panel ends
/// the run, as does the course's time gone by without it.
bool trainingRunOver(const Scene_NetConfig& scene) {
  if (shown(scene.Canvas_Win) || shown(scene.Canvas_Loser)) return true;
  const ModGame* course = scene.modgame;
  return course && course->Start && course->Timer >= course->TimeGame;
}

/// The end panel of the course, in either kind of course scene: races and eliminations
/// show the winner's panel to everyone; a qualification race shows each player its own
/// result (a win or a loss panel), and so does a training run.
std::optional<EndPanel> endPanelOf(App& app, bool training) {
  if (auto* scene = sceneController<Scene_NetConfig>(app)) {
    if (!shown(scene->canvas_playerWin) && !(training && trainingRunOver(*scene))) return std::nullopt;
    return EndPanel{.won = app.settings().getString(keys::finishGameMod).rfind("win", 0) == 0,
                    .winner = scene->playerWin.get() ? scene->playerWin->text() : std::string(),
                    .leaveButton = "Canvas/btn_voltar"};
  }
  if (auto* scene = sceneController<sceneconfigNetwork>(app)) {
    if (!shown(scene->Finish_img) && !shown(scene->Finish_Loser)) return std::nullopt;
    const bool won = shown(scene->Finish_img);
    return EndPanel{.won = won, .winner = won ? app.settings().getString(keys::name) : std::string(),
                    .leaveButton = "Canvas/btn_sair"};
  }
  return std::nullopt;
}

Player_NetConfig* ownPlayer(App& app) {
  int actor = app.shared<net::RoomClient>().localActor();
  for (auto* p : app.findObjectsOfType<Player_NetConfig>())
    if (p->pv && p->pv->ownerActor() == actor) return p;
  return nullptr;
}

}  // namespace

const char* phaseName(BotPhase phase) {
  switch (phase) {
    case BotPhase::StartUp: return "start-up";
    case BotPhase::Menu: return "menu";
    case BotPhase::Shop: return "shop";
    case BotPhase::Lobby: return "lobby";
    case BotPhase::Queue: return "matchmaking";
    case BotPhase::Match: return "match";
    case BotPhase::Returning: return "settlement";
    case BotPhase::Done: return "done";
    case BotPhase::Failed: return "failed";
  }
  return "?";
}

BotDriver::BotDriver(App& app, std::string nickname, int matches)
    : app_(app), nickname_(std::move(nickname)), matchesLeft_(matches) {
  entry_ = app_.settings().hasKey(keys::cod) ? "login" : "registration";
}

std::string BotDriver::nickname() const { return app_.settings().getString(keys::name); }
std::string BotDriver::accountCode() const { return app_.settings().getString(keys::cod); }

Balances BotDriver::profileBalances() const {
  const auto& p = app_.shared<InfoPlayerNetwork>();
  return {.coins = p.money, .gems = p.cash, .trophies = p.trofeus, .level = p.level};
}

bool BotDriver::inRoom() const { return app_.shared<net::RoomClient>().inRoom(); }

bool BotDriver::waitsForPlayers() const {
  const auto& rooms = app_.shared<net::RoomClient>();
  return queued() && rooms.inRoom() && rooms.room()->playerCount() < rooms.room()->maxPlayers;
}

void BotDriver::enter(BotPhase phase, const std::string& detail) {
  phase_ = phase;
  phaseSince_ = app_.time();
  lastPress_ = -1;
  if (onPhase) onPhase(phase, detail);
}

void BotDriver::fail(const std::string& why) {
  failure_ = why;
  failedIn_ = phase_;
  enter(BotPhase::Failed, why);
}

bool BotDriver::pressOnce(const std::string& path) {
  if (lastPress_ >= 0 && app_.time() - lastPress_ < kPressPause) return false;
  auto* button = widgetAt<Button>(app_, path);
  if (!button || !button->click()) return false;
  lastPress_ = app_.time();
  return true;
}

bool BotDriver::pressRoomButton() {
  switch (mode) {
    case RoomMode::Ranked: return pressOnce("Canvas/Lobby/btn_ranked");
    case RoomMode::Duel: return opensRoom ? openDuelRoom() : pressOnce("Canvas/Lobby/btn_x1");
    case RoomMode::Training: return pressOnce("Canvas/Lobby/btn_treino");
    case RoomMode::Custom: return opensRoom ? createCustomRoom() : joinCustomRoom();
  }
  return false;
}

void BotDriver::step() {
  if (finished()) return;
  if (app_.time() - phaseSince_ > phaseLimitSeconds) {
    fail(fmt::format("stuck in {} for {:.0f} s (scene \"{}\")", phaseName(phase_), phaseLimitSeconds,
                     app_.scenes().activeName()));
    return;
  }
  switch (phase_) {
    case BotPhase::StartUp: startUp(); break;
    case BotPhase::Menu: menu(); break;
    case BotPhase::Shop: shop(); break;
    case BotPhase::Lobby: lobby(); break;
    case BotPhase::Queue: queue(); break;
    case BotPhase::Match: match(); break;
    case BotPhase::Returning: returning(); break;
    case BotPhase::Done:
    case BotPhase::Failed: break;
  }
}

void BotDriver::startUp() {
  if (app_.scenes().activeName() != kLobySceneName) return;
  auto& settings = app_.settings();
  if (shownAt(app_, "Canvas/Menu") && settings.hasKey(keys::cod)) {
    before_ = profileBalances();
    enter(BotPhase::Menu, entry_ + " as " + nickname());
    return;
  }
  if (shownAt(app_, "Canvas/firstViewTerm")) {
    pressOnce("Canvas/firstViewTerm/btn_confirm");
    return;
  }
  if (settings.getString(keys::term) != "true")
    if (auto* toggle = widgetAt<Toggle>(app_, "Canvas/Start/Term_service")) toggle->tap();
  if (shownAt(app_, "Canvas/Start/Terms")) {
    pressOnce("Canvas/Start/Terms/btn_accept");
    return;
  }
  if (settings.hasKey(keys::cod)) return;  // registered: the menu opens once the profile is in
  if (auto* field = widgetAt<InputField>(app_, "Canvas/CanvasLogin/InputName")) {
    // A form still on screen once the answer is in: the nickname is taken, so try it with digits.
    if (registeredAt_ >= 0 && (app_.time() - registeredAt_ < kRegistrationAnswerSeconds ||
                               app_.shared<WebClient>().inFlight() > 0))
      return;
    std::string name = registrations_ == 0 ? nickname_
                                           : nickname_.substr(0, 9) + std::to_string(app_.random().range(100, 1000));
    if (field->type(name) && pressOnce("Canvas/CanvasLogin/btn_criar")) {
      registeredAt_ = app_.time();
      ++registrations_;
    }
    return;
  }
  pressOnce("Canvas/Start/btn_start");
}

void BotDriver::menu() {
  if (app_.scenes().activeName() != kLobySceneName || !shownAt(app_, "Canvas/Menu")) return;
  if (needsRoomCard()) {
    enter(BotPhase::Shop, "a room card for the custom room");
    return;
  }
  if (pressOnce("Canvas/Menu/btn_lobby")) {
    duelCourseChosen_ = false;  // a lobby screen made anew shows the card's first course
    enter(BotPhase::Lobby);
  }
}

void BotDriver::lobby() {
  if (shownAt(app_, "Canvas/Lobby/server")) {
    pressOnce(std::string("Canvas/Lobby/server/btn_") + net::RoomClient::kDefaultRegion);
    return;
  }
  auto& rooms = app_.shared<net::RoomClient>();
  if (!rooms.inLobby() && app_.time() - phaseSince_ > kConnectSeconds) {
    if (!rooms.lastDisconnectMessage().empty())
      fail(fmt::format("the room server turned the device away: {}", rooms.lastDisconnectMessage()));
    else
      fail(fmt::format("the room server does not answer (no lobby after {:.0f} s)", kConnectSeconds));
    return;
  }
  if (!rooms.inLobby() || !mayQueue()) return;
  if (pressRoomButton()) {
    queuedAt_ = app_.time();
    enter(BotPhase::Queue);
  }
}

void BotDriver::queue() {
  auto& rooms = app_.shared<net::RoomClient>();
  // Back in the service's lobby with no room (the room it tried to open was refused, a
  // taken name say): a player presses the button again.
  if (!rooms.inRoom() && rooms.inLobby() && app_.time() - queuedAt_ > kRequeueSeconds) {
    if (pressRoomButton()) queuedAt_ = app_.time();
    return;
  }
  if ((mode == RoomMode::Duel || mode == RoomMode::Custom) && opensRoom && rooms.inRoom() &&
      app_.scenes().activeName() == kLobySceneName)
    startWhenGroupIsIn();
  if (app_.scenes().activeName() == kLobySceneName || !AsteroidsGameManager::Instance(app_)) return;
  matchAt_ = app_.time();
  endPanelAt_ = -1;
  pending_.reset();
  enter(BotPhase::Match, app_.scenes().activeName());
}

void BotDriver::match() {
  if (!sceneController<Scene_NetConfig>(app_) && !sceneController<sceneconfigNetwork>(app_)) {
    // The scene went away under the match: before the end panel a lost connection sent the
    // device back; after it, the room closed first (a custom room's next master expels all).
    if (app_.scenes().activeName() != kLobySceneName) return;
    if (!pending_) {
      // A room server that went away (a restart, say) took the match along: the device is back
      // in the menu as a player would be, and plays that match again.
      net::DisconnectCause cause = app_.shared<net::RoomClient>().lastDisconnectCause();
      if (cause != net::DisconnectCause::None && cause != net::DisconnectCause::ClientRequest) {
        ++matchesEndedEarly_;
        enter(BotPhase::Menu, fmt::format("the match ended early ({}); played again", net::causeName(cause)));
        return;
      }
      fail("left the match before its end panel");
      return;
    }
    records_.push_back(*pending_);
    enter(BotPhase::Returning, fmt::format("{} (end panel: \"{}\"; the room closed)", pending_->result, pending_->winner));
    return;
  }
  std::optional<EndPanel> panel = endPanelOf(app_, mode == RoomMode::Training);
  if (!panel) return;
  auto recordOf = [&] {
    MatchRecord record;
    record.result = panel->won ? "win" : "lost";
    record.winner = panel->winner;
    if (Player_NetConfig* own = ownPlayer(app_)) record.place = own->colocation;
    record.seconds = endPanelAt_ - matchAt_;
    record.queueSeconds = matchAt_ - queuedAt_;
    record.roundTripMs = app_.shared<net::RoomClient>().roundTripTime();
    return record;
  };
  if (endPanelAt_ < 0) {
    endPanelAt_ = app_.time();
    pending_ = recordOf();
    return;
  }
  if (app_.time() - endPanelAt_ < kResultReadingSeconds) return;
  MatchRecord record = recordOf();
  // Back to the lobby through the course's own button, as a player leaves.
  auto* back = widgetAt<Button>(app_, panel->leaveButton);
  if (!back || !back->click()) {
    fail(fmt::format("the course's way back ({}) cannot be pressed", panel->leaveButton));
    return;
  }
  records_.push_back(record);
  enter(BotPhase::Returning, fmt::format("{} (end panel: \"{}\")", record.result, record.winner));
}

void BotDriver::returning() {
  if (app_.scenes().activeName() != kLobySceneName || !shownAt(app_, "Canvas/Menu")) return;
  auto& settings = app_.settings();
  if (settings.hasKey(keys::finishGameMod) || settings.hasKey(keys::finish) || settings.hasKey(keys::perfilPendente))
    return;
  if (--matchesLeft_ > 0) enter(BotPhase::Menu, "settled");
  else enter(BotPhase::Done, "settled");
}

}  // namespace tarrow::app
