/*
 * Settles finished matches into the shared player profile, applies credits and level gifts to it,
 * and keeps the menu's texts in step. Start settles the stored result, or leaves it to Update
 * until the profile has a name. Changes are made in the shared InfoPlayerNetwork first;
 * atualizarBD then settles levels and hands the profile to the backend component, and
 * atualizarINFO redraws the menu. Balances and trophies must therefore be changed before
 * UpdateExp, which runs both. Room cards are spent only after a successful profile reload.
 */
#include "economy/Network_BasePlayer.h"

#include "economy/MatchPrizes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "economy/EconomyKeys.h"
#include "lobby/LobbyKeys.h"
#include "economy/LevelUp.h"
#include "economy/RewardTables.h"
#include "economy/RewardTarrow.h"
#include "economy/Roleta.h"
#include "economy/afterReload.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/crypto/ValueCipher.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "profile/BackendAnswers.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"

namespace tarrow {

namespace {
constexpr Color kStaffColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kVipColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr float kPenaltyNoticeSeconds = 10.0f;
constexpr double kEmojiSeconds = 3.0;
constexpr double kSkinGiftDelaySeconds = 5.0;
constexpr double kWheelDelaySeconds = 2.0;
constexpr int kLinkGiftCoins = 5000;

/// Adds the magnitude of a credit, never past the largest balance.
int credited(int balance, int valor) {
  // The sum is taken in 64 bits so it can be capped instead of overflowing. The sign of valor is
  // dropped: a balance of 100 with valor -50 becomes 150, so deductions must not go through here.
  long long sum = static_cast<long long>(balance) + std::llabs(static_cast<long long>(valor));
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}
}  // namespace

// The gift is the band's rate times the level, so it can fall where a band changes: level 9 gives
// 2250 coins and 27 gems, level 10 gives 1750 and 20. A level outside 1 to 99 gets the default
// gift.
Network_BasePlayer::LevelGift Network_BasePlayer::levelGift(int level) {
  struct Band {
    int from, to, coinsPerLevel, gemsPerLevel;
  };
  static constexpr Band bands[] = {{1, 9, 250, 3},   {10, 19, 175, 2}, {20, 29, 150, 2},
                                   {30, 39, 125, 2}, {40, 49, 100, 2}, {50, 99, 75, 2}};
  for (const Band& b : bands)
    if (level >= b.from && level <= b.to) return {b.coinsPerLevel * level, b.gemsPerLevel * level};
  return {};
}

// ---- menu start

void Network_BasePlayer::Start() {
  if (!versiontxt.empty())
    if (auto* t = versiontxt.front().get()) t->setText("v:" + app().config().get("app.version"));

  // Each subscription made here has its matching unsubscribe in OnDestroy; a handler added to one
  // must be added to the other, or the hub could call a destroyed component.
  if (auto* hub = eventconfig.get()) {
    hub->updateCoins.subscribe(this, &Network_BasePlayer::Eventconfig_updateCoins);
    hub->updateGemas.subscribe(this, &Network_BasePlayer::Eventconfig_updateGemas);
    hub->updateExp.subscribe(this, &Network_BasePlayer::Eventconfig_updateExp);
    hub->attbd.subscribe(this, &Network_BasePlayer::Eventconfig_attbd);
  }
  if (auto* hub = eventPainel.get()) hub->upd_room.subscribe(this, &Network_BasePlayer::EventPainel_upd_room);

  auto& settings = app().settings();
  if (settings.hasKey(keys::pingalto)) {
    if (auto* c = con.get())
      c->mensagem("Você Foi Kikado.", "Seu Ping ultrapassou 200, e você foi kikado!", Color::red(), kPenaltyNoticeSeconds);
    // Removed once handled, so the notice is not repeated at the next menu start.
    settings.deleteKey(keys::pingalto);
  }
  // After a restart the profile is still empty: settling on it would upload an empty account,
  // so the result waits for the login to fill the profile.
  if (app().shared<InfoPlayerNetwork>().name.empty() &&
      (settings.hasKey(keys::finishGameMod) || settings.hasKey(keys::finish))) {
    app().log().info("match result waits for the profile to load");
    settlementPending_ = true;
    return;
  }
  settleMatch();
}

// Polls each frame for the login to fill the name, which serves as the sign of a loaded profile.
// The flag is cleared before settling, so the result is settled once.
void Network_BasePlayer::Update() {
  if (!settlementPending_ || app().shared<InfoPlayerNetwork>().name.empty()) return;
  settlementPending_ = false;
  settleMatch();
}

void Network_BasePlayer::OnDisable() { app().settings().deleteKey(keys::recupercao); }

void Network_BasePlayer::OnDestroy() {
  if (auto* hub = eventconfig.get()) {
    hub->updateCoins.unsubscribe(this, &Network_BasePlayer::Eventconfig_updateCoins);
    hub->updateGemas.unsubscribe(this, &Network_BasePlayer::Eventconfig_updateGemas);
    hub->updateExp.unsubscribe(this, &Network_BasePlayer::Eventconfig_updateExp);
    hub->attbd.unsubscribe(this, &Network_BasePlayer::Eventconfig_attbd);
  }
  if (auto* hub = eventPainel.get()) hub->upd_room.unsubscribe(this, &Network_BasePlayer::EventPainel_upd_room);
}

// These three handlers only log the amount; balances change through UpdateCoinsOnline,
// UpdateGemasOnline and UpdateExp.
void Network_BasePlayer::Eventconfig_updateCoins(int valor) { app().log().infof("Update Moedas{}", valor); }
void Network_BasePlayer::Eventconfig_updateGemas(int valor) { app().log().infof("Update Gemas{}", valor); }
void Network_BasePlayer::Eventconfig_updateExp(int valor) { app().log().infof("Update Exp{}", valor); }

void Network_BasePlayer::settleMatch() {
  auto& settings = app().settings();
  // Qualification results have their own keys and are settled first, whether or not an ordinary
  // match result is stored too.
  settleQualification();
  if (!settings.hasKey(keys::finishGameMod)) return;
  const std::string stored = settings.getString(keys::finishGameMod);
  // "win@rankead" splits into result "win" and mode "rankead". Without an '@' the whole text
  // becomes the result and the mode stays empty, so it fails the readable check below.
  auto at = stored.find('@');
  const std::string result = stored.substr(0, at);
  const std::string mode = at == std::string::npos ? std::string() : stored.substr(at + 1);
  auto& log = app().log();
  auto& p = app().shared<InfoPlayerNetwork>();

  // The match scenes write exactly these words; anything else is not paid.
  const bool readable = (result == "win" || result == "loser") && (mode == "rankead" || mode == "custom");
  if (result.empty()) {
    // nothing to settle
  } else if (!readable) {
    log.warningf("match result '{}' is not one the match writes; nothing credited", stored);
  } else {
    log.info(stored);
    log.infof("mod:{}  finish:{}", mode, result);
    const bool win = result == "win";
    // The quit key is tested before the prize table, so a quit never earns a prize. In a custom
    // room it costs nothing either: only the key is cleared.
    if (settings.hasKey(keys::quit)) {
      if (mode == "rankead") applyQuitPenalty();
      // A quit from any room is settled here, so a later ranked match is not penalised for it.
      settings.deleteKey(keys::quit);
    } else if (auto prize = app().shared<MatchPrizes>().prize(mode, result); !prize) {
      log.warningf("no prize for '{}' in the match table; nothing credited", stored);
    } else if (mode == "rankead") {
      // Coins and trophies go in before UpdateExp, because its upload is the one that saves all
      // three. A ranked loss takes this same path with its own row of the table.
      p.money = credited(p.money, prize->coins);
      addTrofeus(prize->trophies);
      UpdateExp(prize->exp);
    } else if (win) {
      // The duel bonus is 200 gems on top of the table's coins, paid only for a custom win.
      if (settings.hasKey(keys::x1)) p.cash = credited(p.cash, 200);
      // Credited before the experience, whose upload carries it to the backend.
      p.money = credited(p.money, prize->coins);
      UpdateExp(prize->exp);
    } else {
      p.money = credited(p.money, prize->coins);
      atualizarBD();  // nothing else uploads a loss outside ranked rooms
    }
  }
  // Deleted whichever branch ran, including unreadable text and a missing prize; a key left behind
  // would be settled again at the next menu start.
  settings.deleteKey(keys::finishGameMod);
  // The duel key pays one duel's win at most: any settled result (a loss, a quit) uses it up.
  settings.deleteKey(keys::x1);
}

void Network_BasePlayer::settleQualification() {
  auto& settings = app().settings();
  if (!settings.hasKey(keys::finish)) return;
  const std::string result = settings.getString(keys::finish);
  // Only ranked qualification races store these; the race wrote the amounts itself.
  if (result == "win" || result == "loser") {
    // The amounts are stored as floats, so they are rounded rather than cut: 24.99 counts as 25,
    // where a plain cast would give 24.
    int exp = static_cast<int>(std::lround(settings.getFloat(keys::newexp)));
    int trofeus = static_cast<int>(std::lround(settings.getFloat(keys::newtrofeu)));
    app().log().infof("qualificação: {} exp:{} trofeus:{}", result, exp, trofeus);
    auto& p = app().shared<InfoPlayerNetwork>();
    // A loss takes trophies away, never below none.
    if (auto have = answers::parseDecimal(p.irqFtbYPFF4QE); have && *have + trofeus < 0) trofeus = -*have;
    addTrofeus(trofeus);
    // Negative experience is raised to 0, but the call is still needed: it uploads the trophies
    // changed just above.
    UpdateExp(std::max(exp, 0));
  } else {
    app().log().warningf("qualification result '{}' is not one the race writes; nothing credited", result);
  }
  // All three keys go together, even for an unknown result, so old amounts cannot be joined to a
  // later race.
  for (const char* key : {keys::finish, keys::newexp, keys::newtrofeu}) settings.deleteKey(key);
}

void Network_BasePlayer::applyQuitPenalty() {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto& log = app().log();
  if (auto* c = con.get())
    c->mensagem("Você quitou.", "Você quitou de uma partida e perdeu 3 trofeus!", Color::red(), kPenaltyNoticeSeconds);
  auto trophies = answers::parseDecimal(p.irqFtbYPFF4QE);
  // The floor is carried only as a cipher text and read when needed.
  auto floorText = ValueCipher::fromConfig(app().config()).decrypt(app().config().get("economy.quitTrophyFloor"));
  // The floor stays empty if either the decryption or the number parsing fails, and the penalty
  // then falls through to the plain subtraction.
  auto floor = floorText ? answers::parseDecimal(*floorText) : std::nullopt;
  if (!floor) log.error("the quit trophy floor setting cannot be read; the penalty only subtracts");
  if (!trophies) {
    // Trophy text that is not a number is left as it is. A count below the floor drops straight to
    // 0; otherwise kQuitPenalty is subtracted, stopping at 0.
    log.warningf("trophy text '{}' is not a number; the quit penalty leaves it", p.irqFtbYPFF4QE);
  } else if (floor && *trophies < *floor) {
    p.irqFtbYPFF4QE = "0";
  } else {
    int left = *trophies - kQuitPenalty;
    p.irqFtbYPFF4QE = std::to_string(left <= 0 ? 0 : left);
  }
  // Adds no experience; it is called for its upload and menu refresh, which save and show the
  // penalty.
  UpdateExp(0);
}

// Trophies are kept as decimal text, so they are parsed, changed and written back. Nothing is
// uploaded here; both callers follow with UpdateExp, which does that.
void Network_BasePlayer::addTrofeus(int delta) {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto trophies = answers::parseDecimal(p.irqFtbYPFF4QE);
  if (!trophies) {
    app().log().warningf("trophy text '{}' is not a number; {} trophies not added", p.irqFtbYPFF4QE, delta);
    return;
  }
  p.irqFtbYPFF4QE = std::to_string(*trophies + delta);
}

// ---- experience and credits

void Network_BasePlayer::UpdateExp(int valor) {
  auto& p = app().shared<InfoPlayerNetwork>();
  // Added in 64 bits and then limited to 0..INT_MAX, so neither a huge grant nor a negative one
  // can wrap the stored value.
  long long sum = static_cast<long long>(p.exp) + valor;
  p.exp = static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
  atualizarBD();  // levels up first, so one upload carries every level reached
  atualizarINFO();
}

// Turns each 100 experience into a level: 330 at level 5 becomes level 8 with 30 left, and
// updateLevel runs for 6, 7 and 8. At kMaxLevel the same 330 just becomes 30, with no gift.
void Network_BasePlayer::settleLevels() {
  auto& p = app().shared<InfoPlayerNetwork>();
  // A loop, not a call per level: a large stored experience passes many levels (each with its
  // gift) in one go, and at the top level the rest only wraps.
  while (p.exp >= 100 && p.level <= kMaxLevel - 1) {
    p.exp -= 100;
    // The level rises before updateLevel, which reads it to choose the gift for the level just
    // reached.
    p.level += 1;
    updateLevel();
  }
  if (p.exp >= 100) p.exp %= 100;
  if (p.exp < 0) p.exp = 0;
}

// Changes the shared balances without uploading. It runs inside atualizarBD, whose upload follows,
// so calling atualizarBD from here would re-enter the level loop.
void Network_BasePlayer::updateLevel() {
  auto& p = app().shared<InfoPlayerNetwork>();
  LevelGift gift = levelGift(p.level);
  p.money = credited(p.money, gift.coins);
  p.cash = credited(p.cash, gift.gems);
  app().log().infof("level {} gift: {} coins, {} gems", p.level, gift.coins, gift.gems);
  if (auto* panel = levelUp.get()) panel->receber(p.level, gift.coins, gift.gems);
}

// A credit above kMostCoinsPerCredit zeroes the balance and marks the profile "banned" instead of
// paying. A valor of 0 changes nothing but still redraws the text and asks for a save.
void Network_BasePlayer::UpdateCoinsOnline(int valor) {
  auto& p = app().shared<InfoPlayerNetwork>();
  if (valor > kMostCoinsPerCredit) {
    app().log().warningf("a credit of {} coins is implausible; coins zeroed", valor);
    p.money = 0;
    p.data = "banned";
  } else if (valor != 0) {
    p.money = credited(p.money, valor);
  }
  if (auto* t = TXT_Coins.get()) t->setText(std::to_string(p.money));
  saveWithCooldown();
}

void Network_BasePlayer::UpdateGemasOnline(int valor) {
  auto& p = app().shared<InfoPlayerNetwork>();
  if (valor > kMostGemsPerCredit) {
    app().log().warningf("a credit of {} gems is implausible; gems zeroed", valor);
    p.cash = 0;
    p.data = "banned";
    // Cleared so that the credit below leaves the zeroed balance at 0.
    valor = 0;
  }
  p.cash = credited(p.cash, valor);
  if (auto* t = TXT_Gemas.get()) t->setText(std::to_string(p.cash));
  saveWithCooldown();
}

// The first call uploads at once and later ones are skipped until the cooldown ends. A skipped
// credit stays in the shared profile, to go out with the next upload.
void Network_BasePlayer::saveWithCooldown() {
  if (coldownAttBD) return;
  coldownAttBD = true;
  atualizarBD();
  invoke("ReturnColdownAttBD", kSaveCooldownSeconds, [this] { coldownAttBD = false; });
}

// Without a backend component the levels are still settled in memory, but nothing is uploaded.
void Network_BasePlayer::atualizarBD() {
  settleLevels();
  app().log().info("verficiar urgente isso");
  if (auto* t = teste.get()) t->UpdateDateUser();
}

void Network_BasePlayer::atualizarINFO() {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto& settings = app().settings();
  // UpdateExp calls back into this method, but its upload step has by then brought the experience
  // below 100, so the nesting stops after one round. The lines below then draw the settled values.
  if (p.exp >= 100) UpdateExp(0);  // a grant added experience without saving it
  if (auto* t = TXT_Coins.get()) t->setText(std::to_string(p.money));
  if (auto* t = TXT_Exp.get()) t->setText(std::to_string(p.exp) + "/100");
  if (auto* t = TXT_Level.get()) t->setText(std::to_string(p.level));
  if (auto* t = TXT_Gemas.get()) t->setText(std::to_string(p.cash));
  if (auto* t = TXT_Nick.get()) t->setText(p.name);
  if (auto* s = Slider_exp.get()) s->setValue(p.exp / 100.0f, false);
  if (auto* t = TXT_CardRoom.get()) t->setText(std::to_string(p.cardRoom));
  if (p.cardRoom >= 0)
    if (auto* hub = eventPainel.get()) hub->count = p.cardRoom;

  bool verified = p.verificado == "sim";
  if (auto* badge = verificado.get()) badge->gameObject().setActive(verified);
  settings.setString(keys::verificado, verified ? "sim" : "nao");
  if (!p.guilda.empty()) settings.setString(keys::guilda, p.guilda);

  // An empty status also clears the stored one and skips the colouring. A status outside the two
  // groups below is stored but leaves the nickname's colour unchanged.
  if (p.status.empty()) {
    settings.deleteKey(keys::status);
    return;
  }
  settings.setString(keys::status, p.status);
  if (auto* nick = TXT_Nick.get()) {
    if (p.status == "gm" || p.status == "adm" || p.status == "influencer") nick->setColor(kStaffColor);
    else if (p.status == "vip" || p.status == "betavip") nick->setColor(kVipColor);
  }
}

// ---- room cards and trophies

void Network_BasePlayer::EventPainel_upd_room(int) {
  // The lobby checks the mirror before each room: it drops at once, so a second room cannot
  // be made on a card whose reload is still under way.
  if (auto* hub = eventPainel.get()) hub->count = std::max(0, hub->count - 1);
  auto* backend = teste.get();
  if (!backend) return;
  // The reload may answer after this component is gone, so the callback holds a Ref and checks it
  // instead of capturing this.
  Ref<Network_BasePlayer> self(this);
  backend->getDateUserReturn([self](bool ok) {
    auto* me = self.get();
    if (!me) return;
    auto& p = me->app().shared<InfoPlayerNetwork>();
    if (!ok) {
      me->app().log().warning("profile reload failed; no room card spent");
    } else if (p.cardRoom <= 0) {
      me->app().log().warningf("no room card left to spend ({})", p.cardRoom);
    } else {
      p.cardRoom -= 1;
      me->atualizarBD();
    }
    // Resets the mirror from the profile after every outcome. With 3 cards it drops to 2 on the
    // request; a spent card confirms 2, while a failed reload puts it back to the profile's count.
    if (auto* hub = me->eventPainel.get()) hub->count = std::max(0, p.cardRoom);
    if (auto* text = me->TXT_CardRoom.get()) text->setText(std::to_string(p.cardRoom));
  });
}

void Network_BasePlayer::UpdateTrofeus() { app().shared<InfoPlayerNetwork>().UpdateTrofeus(); }
void Network_BasePlayer::RemoveTrofeus() { app().shared<InfoPlayerNetwork>().RemoveTrofeus(); }

// ---- one-time gifts and small menu actions

void Network_BasePlayer::OpenUrlReceiveCoin() {
  if (app().settings().hasKey(keys::receivecoinurl3)) return;
  if (auto* backend = teste.get()) {
    startRoutine(takeLinkGift(backend->Brinde("link")));
    return;
  }
  linkGiftTaken(true);
}

Routine Network_BasePlayer::takeLinkGift(Completion<std::optional<brindeInfo>> asked) {
  // The gift is the account's: the backend pays it once, whichever device asks first.
  auto answer = co_await asked;
  if (!answer) co_return;  // asked again next time
  if (!answer->granted()) app().log().info("the link gift was paid to this account before");
  linkGiftTaken(answer->granted());
}

// Both keys are written even when pay is false, so a device whose account already had the gift
// stops asking.
void Network_BasePlayer::linkGiftTaken(bool pay) {
  auto& settings = app().settings();
  settings.setInt(keys::soco, 1);
  settings.setInt(keys::receivecoinurl3, kLinkGiftCoins);
  if (pay) UpdateCoinsOnline(kLinkGiftCoins);
}

void Network_BasePlayer::darSKin() {
  app().openURL(app().config().get("menu.links.videoChannel"));
  auto& settings = app().settings();
  if (settings.hasKey(keys::ganheiskin)) return;
  // Stored before the delay starts, so a second press within those five seconds opens the link
  // again but does not schedule a second gift.
  settings.setString(keys::ganheiskin, "sim");
  invoke("getSKIN", kSkinGiftDelaySeconds, [this] { getSKIN(); });
}

void Network_BasePlayer::getSKIN() {
  ItemSlot gift = RewardTables::at(app().shared<RewardTables>().legendarySkins, 1);
  auto* r = reward.get();
  if (!r || gift.id.empty()) {
    app().log().error("no reward panel or no legendary skin to give");
    return;
  }
  r->Refresh("0", r_type::skin, true, gift.id, gift.icon);
}

void Network_BasePlayer::rodar() {
  invoke("Roletaspin", kWheelDelaySeconds, [this] {
    // The wheel is looked up when the delay ends, not when it starts, so one that has gone by then
    // is skipped.
    if (auto* wheel = spin.get()) wheel->Spin();
  });
}

void Network_BasePlayer::alterarAvatar(int id) {
  auto* room = app().findShared<net::RoomClient>();
  if (!room || !room->isConnected()) return;
  if (auto* l = lobby.get()) l->alterarAvatar(id);
}

void Network_BasePlayer::selectEmoji(int i) {
  if (i < 0 || i >= static_cast<int>(emojis.size())) {
    app().log().warningf("no emoji {}", i);
    return;
  }
  if (auto* bubble = emojiBalao.get()) bubble->setActive(true);
  if (auto* picture = emojiImage.get()) picture->setSprite(emojis[i]);
  // The names list may be shorter than the pictures; an emoji without a name gets an empty caption
  // rather than an out-of-range read.
  if (auto* caption = emojiText.get()) caption->setText(i < static_cast<int>(emojiNames.size()) ? emojiNames[i] : "");
  // The button stays hidden until disableEmoji brings it back, so it cannot start another emoji
  // while the bubble is showing.
  if (auto* button = btn_emoji.get()) button->setActive(false);
  app().log().infof("emoji:{}", i);
  invoke("disableEmoji", kEmojiSeconds, [this] { disableEmoji(); });
}

void Network_BasePlayer::disableEmoji() {
  if (auto* bubble = emojiBalao.get()) bubble->setActive(false);
  if (auto* button = btn_emoji.get()) button->setActive(true);
}

void Network_BasePlayer::openADMananger() {
  if (auto* manager = admananger.get()) manager->setActive(true);
}

void Network_BasePlayer::returnFocusOn() {
  returnFocus = false;
  quit = false;
}

// Ignored while tradnick is set; returnNickname clears that flag and enables the button again.
void Network_BasePlayer::tradeNickName() {
  if (tradnick) return;
  auto* c = con.get();
  auto* field = InputNewNick.get();
  if (!c || !field) return;
  c->TradeNick(field->text());
}

void Network_BasePlayer::returnNickname() {
  tradnick = false;
  if (auto* b = btn_tradeNick.get()) b->setInteractable(true);
}

}  // namespace tarrow
