#include "economy/Network_BasePlayer.h"

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {
constexpr Color kStaffColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kVipColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr int kMaxLevel = 99;
}  // namespace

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

void Network_BasePlayer::UpdateExp(int valor) {
  auto& p = app().shared<InfoPlayerNetwork>();
  p.exp += valor;
  if (p.exp >= 100) {
    p.exp -= 100;
    if (p.level <= kMaxLevel - 1) {
      p.level += 1;
      updateLevel();
    }
  }
  atualizarBD();
  atualizarINFO();
}

void Network_BasePlayer::updateLevel() {
  auto& p = app().shared<InfoPlayerNetwork>();
  LevelGift gift = levelGift(p.level);
  p.money += gift.coins;
  p.cash += gift.gems;
  app().log().infof("level {} gift: {} coins, {} gems", p.level, gift.coins, gift.gems);
}

void Network_BasePlayer::atualizarBD() {
  app().log().info("verficiar urgente isso");
  if (auto* t = teste.get()) t->UpdateDateUser();
}

void Network_BasePlayer::atualizarINFO() {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto& settings = app().settings();
  if (p.exp >= 100) UpdateExp(0);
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
