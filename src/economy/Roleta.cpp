/*
 * Turns the prize wheel and converts the piece it stops on into a grant. Spin and SpinGemas both
 * wait for a profile reload and then start the widget, noting in paidSpin_ which kind of spin it
 * is. The widget reports the landed piece to onSpinEnd, which copies the prize into amount, unitid
 * and icon, picks a grant method and schedules it. That method passes the copied values to the
 * reward panel.
 */
#include "economy/Roleta.h"

#include "economy/Network_BasePlayer.h"
#include "economy/RewardTarrow.h"
#include "economy/afterReload.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/SpinWheel.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/teste.h"

namespace tarrow {

namespace {
constexpr float kNoticeSeconds = 5.0f;
}

void Roleta::Start() {
  if (auto* w = wheel.get()) {
    // The listener holds a Ref rather than a bare this, so a call arriving after the component is
    // gone does nothing.
    Ref<Roleta> self(this);
    endListener_ = w->onSpinEnd.addListener([self](int piece) {
      if (auto* me = self.get()) me->onSpinEnd(piece);
    });
  }
}

void Roleta::OnDestroy() {
  if (auto* w = wheel.get()) w->onSpinEnd.removeListener(endListener_);
}

void Roleta::Spin() {
  afterReload(*this, teste.get(), "the wheel does not turn", [](Roleta& me) {
    auto* w = me.wheel.get();
    // Checked inside the callback because the wheel may have started turning while the reload was
    // under way. Returning here also leaves paidSpin_ as the running spin set it.
    if (!w || w->isSpinning()) return;
    me.paidSpin_ = false;
    w->spin();
  });
}

void Roleta::SpinGemas() {
  afterReload(*this, teste.get(), "no paid spin", [](Roleta& me) {
    auto& p = me.app().shared<InfoPlayerNetwork>();
    // Compared against the freshly reloaded balance: 200 gems are enough and leave 0, 199 brings
    // the notice.
    if (p.cash < kSpinPrice) {
      if (auto* c = me.con.get()) c->mensagem("Erro", "Você não tem gemas Suficiente!", Color::red(), kNoticeSeconds);
      return;
    }
    auto* w = me.wheel.get();
    // Has to precede the charge, so a missing or already turning wheel costs no gems.
    if (!w || w->isSpinning()) return;
    if (auto* b = me.btn_Gemas.get()) b->setInteractable(false);
    p.cash -= kSpinPrice;
    if (auto* menu = me.player.get()) menu->atualizarBD();
    me.paidSpin_ = true;
    w->spin();
    // The button is released by time, not by the wheel stopping.
    me.invoke("returBtn", kPaidButtonLockSeconds, [&me] { me.returBtn(); });
  });
}

void Roleta::returBtn() {
  if (auto* b = btn_Gemas.get()) b->setInteractable(true);
}

void Roleta::onSpinEnd(int index) {
  auto* w = wheel.get();
  // pieces and types are parallel lists, so the index must fit both. unitids may be shorter; a
  // piece beyond its end gets an empty id.
  if (!w || index < 0 || index >= static_cast<int>(w->pieces.size()) || index >= static_cast<int>(types.size())) {
    app().log().errorf("wheel piece {} has no prize", index);
    return;
  }
  const auto& piece = w->pieces[index];
  app().log().infof("Resposta:{} {}", piece.amount, piece.label);
  unitid = index < static_cast<int>(unitids.size()) ? unitids[index] : std::string();
  icon = piece.icon;
  amount = std::to_string(piece.amount);
  const bool paid = paidSpin_;
  // Stays null for pieces that pay nothing: emoji, avatar, an accessory on a free spin, or a skin
  // whose label is none of the three rarities. Labels are compared exactly, including case.
  void (Roleta::*grant)() = nullptr;
  switch (types[index]) {
    case r_type::coin: grant = &Roleta::vcoin; break;
    case r_type::cristal: grant = &Roleta::vcristal; break;
    case r_type::exp: grant = &Roleta::vexp; break;
    case r_type::diversos: grant = &Roleta::vdiversos; break;
    case r_type::acessorios:
      if (paid) grant = &Roleta::vacessorio;
      break;
    case r_type::skin:
      if (piece.label == "Comun") grant = &Roleta::vcomum;
      else if (piece.label == "Raro") grant = &Roleta::vraro;
      else if (piece.label == "Lendario") grant = &Roleta::vlendario;
      break;
    case r_type::emoji:
    case r_type::avatar: break;
  }
  if (!grant) {
    app().log().infof("wheel piece {} pays nothing on this spin", index);
    return;
  }
  // The grant method takes no arguments and reads amount, unitid and icon when it runs, which is
  // why they are members.
  invoke("grant", kGrantDelaySeconds, [this, grant] { (this->*grant)(); });
}

void Roleta::vcoin() {
  if (auto* r = Reward.get()) r->Refresh(amount, r_type::coin, true);
}
void Roleta::vcristal() {
  if (auto* r = Reward.get()) r->Refresh(amount, r_type::cristal, true);
}
void Roleta::vexp() {
  if (auto* r = Reward.get()) r->Refresh(amount, r_type::exp, true);
}
// The three rarities grant identically; which skin is won comes from unitid, not from the method
// chosen.
void Roleta::vcomum() { grantItem(r_type::skin); }
void Roleta::vraro() { grantItem(r_type::skin); }
void Roleta::vlendario() { grantItem(r_type::skin); }
void Roleta::vdiversos() { grantItem(r_type::diversos); }
void Roleta::vacessorio() { grantItem(r_type::acessorios); }

// Items use the Refresh overload with id and picture, whereas currency needs only the amount.
void Roleta::grantItem(r_type type) {
  if (auto* r = Reward.get()) r->Refresh(amount, type, true, unitid, icon);
}

}  // namespace tarrow
