// The bot driver's custom rooms, pressed as a player does: the master gets a room card in the
// shop (redeeming a reward code for gems and buying coins with them when it must), steps the
// room-creation card to its course and player count, creates the room and starts it once its
// group is in; the others type the code the master's card shows and join.
#include <fmt/format.h>

#include "app/BotDriver.h"
#include "app/BotWidgets.h"
#include "economy/Loja.h"
#include "lobby/Catalogue.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/web/WebClient.h"
#include "profile/BackendAnswers.h"
#include "profile/InfoPlayerNetwork.h"
#include "scenes/LobyScene.h"

namespace tarrow::app {

namespace {

const std::string kCard = "Canvas/Lobby/CreateOrJoinRoom";
const std::string kShop = "Canvas/Menu/Loja";
const std::string kCodes = "Canvas/Menu/RewardCod";
const std::string kPrize = "Canvas/RewardTarrow";
// A shop press is looked at once its answer is in and the prize has had time to show.
constexpr double kShopAnswerSeconds = 1.0;
// Presses in a row that change nothing before the master gives up on its card.
constexpr int kShopTries = 3;
// Reward codes a master tries before it gives up (one may be used up or refused).
constexpr int kRewardCodeTries = 3;

/// A coin pack of the shop: its button and what it costs and gives.
struct CoinPack {
  std::string button;
  int gems = 0, coins = 0;
};

/// The cheapest pack the gems pay that brings the coins to a card; else the largest they pay.
std::optional<CoinPack> packFor(App& app, int gems, int coinsShort) {
  std::optional<CoinPack> covering, largest;
  for (const auto& [name, value] : app.config().withPrefix("economy.shop.coinPacks.")) {
    auto pieces = answers::split(value, '@');
    if (pieces.size() != 2) continue;
    auto price = answers::parseDecimal(pieces[0]), coins = answers::parseDecimal(pieces[1]);
    if (!price || !coins || *price > gems) continue;
    CoinPack pack{kShop + "/btn_moedas_" + name, *price, *coins};
    if (*coins >= coinsShort && (!covering || pack.gems < covering->gems)) covering = pack;
    if (!largest || pack.coins > largest->coins) largest = pack;
  }
  return covering ? covering : largest;
}

/// The smallest player-count option of the creation card that holds the group.
const RoomSizeOption* optionFor(const Catalogue& catalogue, int players) {
  const RoomSizeOption* best = nullptr;
  for (const auto& option : catalogue.roomSizes)
    if (option.maxPlayers >= players && (!best || option.maxPlayers < best->maxPlayers)) best = &option;
  return best;
}

}  // namespace

bool BotDriver::needsRoomCard() const {
  return mode == RoomMode::Custom && opensRoom && app_.shared<InfoPlayerNetwork>().cardRoom < 1;
}

std::string BotDriver::shownRoomCode() const {
  if (phase_ != BotPhase::Queue || !inRoom() || app_.scenes().activeName() != kLobySceneName) return {};
  auto* code = widgetAt<Text>(app_, "Canvas/Lobby/InSideRoom/Sala_P_codsala");
  return code ? code->text() : std::string();
}

bool BotDriver::closeMenuPanels() {
  if (shownAt(app_, kPrize)) {
    pressOnce(kPrize + "/btn_receber");  // usable two seconds after the panel shows
    return true;
  }
  if (shownAt(app_, kShop)) {
    pressOnce(kShop + "/btn_fechar");
    return true;
  }
  return false;
}

void BotDriver::shop() {
  if (app_.scenes().activeName() != kLobySceneName || !shownAt(app_, "Canvas/Menu")) return;
  if (app_.shared<WebClient>().inFlight() > 0) return;  // an answer is on its way
  if (lastPress_ >= 0 && app_.time() - lastPress_ < kShopAnswerSeconds) return;
  const auto& p = app_.shared<InfoPlayerNetwork>();
  if (!needsRoomCard()) {
    if (closeMenuPanels()) return;
    enter(BotPhase::Menu, fmt::format("{} room card(s), {} coins, {} gems", p.cardRoom, p.money, p.cash));
    return;
  }
  if (shownAt(app_, kPrize)) {
    pressOnce(kPrize + "/btn_receber");
    return;
  }
  // What the last press was for: a press that changed nothing is tried again a few times.
  const Balances now = profileBalances();
  if (shopWaits_ > 0 && now == shopSeen_) {
    if (shopWaits_ > kShopTries) {
      fail(fmt::format("the shop does not sell the room card ({} coins, {} gems)", p.money, p.cash));
      return;
    }
  } else {
    shopWaits_ = 0;
  }
  shopSeen_ = now;
  const int cardCoins = Loja::kRoomCardCoins;
  std::optional<CoinPack> pack = p.money >= cardCoins ? std::nullopt : packFor(app_, p.cash, cardCoins - p.money);
  if (p.money >= cardCoins || pack) {
    if (shownAt(app_, kCodes)) {  // the code screen lies over the menu: closed once its gems came
      pressOnce(kCodes + "/btn_fechar");
      return;
    }
    if (!shownAt(app_, kShop)) {
      pressOnce("Canvas/Menu/btn_loja");
      return;
    }
    if (p.money >= cardCoins) {
      auto* count = widgetAt<InputField>(app_, kShop + "/qtdRoom");
      if (count && count->text() != "1") {
        count->type("1");
        return;
      }
      if (pressOnce(kShop + "/btn_buyRoom")) ++shopWaits_;
    } else if (pressOnce(pack->button)) {
      ++shopWaits_;
    }
    return;
  }
  // No coins and no gems to buy them: a reward code brings gems.
  if (shownAt(app_, kShop)) {
    pressOnce(kShop + "/btn_fechar");
    return;
  }
  if (!shownAt(app_, kCodes)) {
    pressOnce("Canvas/Menu/btn_abrirCodigo");
    return;
  }
  auto* field = widgetAt<InputField>(app_, kCodes + "/InputCod");
  if (!field) return;
  // A code sent whose answers are all in and brought no gems was refused: the next one goes
  // in its place once the screen unlocks.
  if (rewardCode_.empty() || rewardCodeSent_) {
    rewardCode_ = rewardCodesTried_ < kRewardCodeTries ? nextRewardCode() : std::string();
    rewardCodeSent_ = false;
    if (rewardCode_.empty()) {
      fail(fmt::format("cannot pay a room card ({} coins; it costs {}): {} gems and no reward code left", p.money,
                       cardCoins, p.cash));
      return;
    }
    ++rewardCodesTried_;
  }
  auto* redeem = widgetAt<Button>(app_, kCodes + "/btn_resgatar");
  if (!redeem || !redeem->interactable()) return;  // locked for a minute after the last code
  if (field->text() != rewardCode_) {
    field->type(rewardCode_);
    return;
  }
  if (pressOnce(kCodes + "/btn_resgatar")) rewardCodeSent_ = true;
}

bool BotDriver::cardShowsCourse() {
  if (!shownAt(app_, kCard)) {
    pressOnce("Canvas/Lobby/btn_personalizado");
    return false;
  }
  const ModGame* course = app_.shared<Catalogue>().byScene(customCourse);
  if (!course) {
    fail(fmt::format("the creation card offers no course \"{}\"", customCourse));
    return false;
  }
  auto* title = widgetAt<Text>(app_, kCard + "/Sala_C_tituloTxt");
  if (!title) return false;
  if (title->text() == course->NameMod) return true;
  pressOnce(kCard + "/btn_nextMapa");
  return false;
}

bool BotDriver::openDuelRoom() {
  // The duel plays the course its opener's card shows: a chosen one is stepped to first.
  if (!customCourse.empty() && !duelCourseChosen_) {
    if (cardShowsCourse() && pressOnce(kCard + "/btn_fechar")) duelCourseChosen_ = true;
    return false;
  }
  return pressOnce("Canvas/Lobby/btn_x1");
}

bool BotDriver::createCustomRoom() {
  const RoomSizeOption* option = optionFor(app_.shared<Catalogue>(), groupSize);
  if (!option) {
    fail(fmt::format("the creation card offers no room for {} players", groupSize));
    return false;
  }
  if (!cardShowsCourse()) return false;
  auto* players = widgetAt<Text>(app_, kCard + "/Sala_C_modoSelecionado");
  if (!players) return false;
  if (players->text() != option->modo) {
    pressOnce(kCard + "/btn_nextModo");
    return false;
  }
  if (needsRoomCard()) {
    fail("no room card left to create the custom room");
    return false;
  }
  return pressOnce(kCard + "/btn_criar");
}

bool BotDriver::joinCustomRoom() {
  if (!roomMaster) return false;
  if (roomMaster->phase() == BotPhase::Failed) {
    fail("its room's master failed: " + roomMaster->failure());
    return false;
  }
  std::string code = roomMaster->shownRoomCode();
  if (code.empty()) return false;
  if (!shownAt(app_, kCard)) {
    pressOnce("Canvas/Lobby/btn_personalizado");
    return false;
  }
  auto* field = widgetAt<InputField>(app_, kCard + "/Sala_C_codigoSala");
  if (!field) return false;
  if (field->text() != code) {
    field->type(code);
    return false;
  }
  return pressOnce(kCard + "/btn_entrar");
}

void BotDriver::startWhenGroupIsIn() {
  // The inside-room card shows "players/places"; the master starts once its group is in.
  auto* count = widgetAt<Text>(app_, "Canvas/Lobby/InSideRoom/Sala_P_jogaodres");
  if (!count) return;
  const std::string shown = count->text();
  auto in = answers::parseDecimal(shown.substr(0, shown.find('/')));
  if (!in || *in < groupSize) return;
  pressOnce("Canvas/Lobby/InSideRoom/btn_stargamePersonalizado");
}

}  // namespace tarrow::app
