/*
 * Redeems a typed reward code: the backend answers with a prize number, and grant turns that
 * number into gems, coins, items, status or effects. EnterCod locks the button and starts redeem,
 * which sends the code, reads the answer and calls grant once the profile has been reloaded. Each
 * way out of redeem either frees the button at once or starts the timed lock. Prizes shown in the
 * reward panel are granted and saved from there; those written straight into the profile are saved
 * through the menu player.
 */
#include "economy/rewardCod.h"

#include "economy/EconomyKeys.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardTables.h"
#include "economy/RewardTarrow.h"
#include "economy/afterReload.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/web/WebClient.h"
#include "profile/BackendAnswers.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"

namespace tarrow {

namespace {
constexpr float kNoticeSeconds = 5.0f, kLongNoticeSeconds = 6.0f;
constexpr int kAccessoryPrize = 2;

/// Appends "_id" to a list unless its text already holds the id's digits anywhere.
void addUnlessMentioned(std::string& list, const std::string& id) {
  // With id 2, "_1_3" becomes "_1_3_2" and an empty list becomes "_2"; with id 3, "_1_3" stays as
  // it is.
  if (list.find(id) == std::string::npos) list += "_" + id;
}
}  // namespace

void rewardCod::EnterCod() {
  auto* field = inputCod.get();
  // Leaves before the lock below, since without a field no request would follow to free the button
  // again.
  if (!field) return;
  // Locked while the answer is awaited, so one code is sent once.
  if (auto* b = btn_receber.get()) b->setInteractable(false);
  startRoutine(redeem(field->text()));
}

void rewardCod::lockForAMinute() {
  if (auto* b = btn_receber.get()) b->setInteractable(false);
  // The button is already off since EnterCod, so this timer is what makes it usable again after an
  // answered code.
  invoke("returnInteractButton", kLockSeconds, [this] { returnInteractButton(); });
}

void rewardCod::returnInteractButton() {
  if (auto* b = btn_receber.get()) b->setInteractable(true);
}

Routine rewardCod::redeem(std::string code) {
  // The script name is joined on directly, so the configured address has to end with a slash.
  const std::string base = app().config().get("backend.url");
  // "conta": the redemption is this account's; the backend refuses a nickname not its own.
  FormFields form{{"cod", code},
                  {"name", app().shared<InfoPlayerNetwork>().name},
                  {"conta", app().settings().getString(keys::cod)}};
  WebResponse r = co_await app().shared<WebClient>().postMultipart(base + "getCod.php", form);
  auto& log = app().log();
  if (!r.ok) {
    log.errorf("reward code request failed: {}", r.error);
    // A failed request frees the button at once and keeps the typed text, so the player can try
    // the same code again.
    returnInteractButton();
    co_return;
  }
  // Tested before the number is parsed, so a server error page is reported as a connection problem
  // and not as an unknown prize.
  if (answers::isScriptFault(r.body)) {
    log.infof("INFO:{}", r.body);
    if (auto* c = con.get()) c->mensagem("Error", "Falha Na Conexão com Servidor!", Color::red(), kNoticeSeconds);
    returnInteractButton();
    co_return;
  }
  // An empty answer grants nothing and shows no notice, but still costs the player the waiting
  // time.
  if (answers::trim(r.body).empty()) {
    lockForAMinute();
    co_return;
  }
  auto prize = answers::parseDecimal(r.body);
  if (!prize) log.warningf("reward code answer '{}' is not a prize number; nothing granted", r.body);
  // The prize waits for the reload so that it is added to the account's current profile. The
  // number is captured by value because the callback may run after this routine has ended. An
  // unreadable answer becomes -1, which matches no case in grant and ends in its default branch.
  afterReload(*this, teste.get(), "reward code not granted", [number = prize.value_or(-1)](rewardCod& me) {
    me.grant(number);
  });
  if (auto* c = con.get())
    c->mensagem("Parabéns", "Codigo utilziado com Sucesso, aguarde 60g para Utilizar Outro codigo!", Color::green(),
                kNoticeSeconds);
  lockForAMinute();
  if (auto* field = inputCod.get()) field->setText("");
}

void rewardCod::grant(int prize) {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto& settings = app().settings();
  auto* present = reward.get();
  auto* c = con.get();
  auto notice = [&](const char* text, float seconds) {
    if (c) c->mensagem("Parabéns", text, Color::green(), seconds);
  };
  // Needed by the prizes that change the profile here; without this call their change would stay
  // in memory.
  auto save = [&] {
    if (auto* menu = player.get()) menu->atualizarBD();
  };
  auto show = [&](const std::string& amount, r_type type) {
    if (present) present->Refresh(amount, type, true);
  };
  auto showItem = [&](r_type type, const ItemSlot& item) {
    if (present) present->Refresh("", type, true, item.id, item.icon);
  };
  const auto& tables = app().shared<RewardTables>();
  switch (prize) {
    case 0: show("550", r_type::cristal); break;
    case 1:
      p.status = "vip";
      save();
      break;
    // The status is set before the panel opens and is not saved here, so it goes out with the save
    // that follows the gems.
    case 2:
      p.status = "vip";
      show("5000", r_type::cristal);
      break;
    case 3: showItem(r_type::skin, RewardTables::at(tables.uniqueSkins, 0)); break;
    case 4: show("250", r_type::cristal); break;
    case 5:
      addUnlessMentioned(p.avatars, "3");
      save();
      notice("Voçe adquiriu um Avatar ninja", kLongNoticeSeconds);
      break;
    case 6:
      if (present) present->Refresh("5", r_type::diversos, true, "0", present->icon_roomCustom);
      notice("Voçe adquiriu um (5)card de sala Personalizada", kLongNoticeSeconds);
      break;
    case 7:
      // Kept as the effect the shop sells, which the profile carries to the backend and back.
      p.anim = "1";
      itemlist::append(p.efeitos, itemlist::kNinjaAnimationEffect);
      save();
      notice("Você comprou animacão de Ninja", kNoticeSeconds);
      break;
    case 8: {
      ItemSlot accessory = RewardTables::at(tables.accessories, kAccessoryPrize);
      // The id comes from the constant and only the picture from the table. With fewer than three
      // accessories the prize is still id 2, with an empty picture.
      showItem(r_type::acessorios, {std::to_string(kAccessoryPrize), accessory.icon});
      break;
    }
    case 9:
      // Prize 10 writes the same key with 1, so whichever of the two was redeemed last is the
      // chosen animation. The choice stays on the device, while ownership goes into the profile's
      // effect list.
      settings.setInt(keys::Anim_Emoji, 0);
      settings.setString(keys::tchauzin, "0");
      addUnlessMentioned(p.efeitos, "2");
      save();
      notice("Você comprou animacão de Tchau", kNoticeSeconds);
      break;
    case 10:
      settings.setInt(keys::Anim_Emoji, 1);
      settings.setString(keys::bandeirao, "1");
      addUnlessMentioned(p.efeitos, "1");
      save();
      notice("Você comprou animacão de Bandeira", kNoticeSeconds);
      break;
    case 11:
      settings.setString(keys::effecthand, "1");
      addUnlessMentioned(p.efeitos, "0");
      save();
      notice("Você comprou Efeito de Punho", kNoticeSeconds);
      break;
    case 12: show("1800", r_type::cristal); break;
    case 13: show("5000", r_type::coin); break;
    default: app().log().warningf("reward code prize {} is not one the game knows; nothing granted", prize);
  }
}

}  // namespace tarrow
