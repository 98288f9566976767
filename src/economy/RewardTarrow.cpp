/*
 * Takes one prize at a time, puts its amount, title and picture on the panel, grants it into the
 * shared profile and asks the menu hub to save. Both Refresh overloads only settle the item id and
 * then meet in present, which fills the fields that Receber reads, so the fields must be set
 * before Receber runs. The grant happens while the panel is being filled, not when the player
 * presses the button; the button merely becomes usable later. Currency goes to a balance, items go
 * to owned-item lists, and an avatar is displayed without a grant.
 */
#include "economy/RewardTarrow.h"

#include "economy/EconomyKeys.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardTables.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "profile/BackendAnswers.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "ui/EventConfig.h"

namespace tarrow {

namespace {
constexpr double kReceiveButtonDelaySeconds = 2.0;
// Negative so it can't collide with a real id, since 0 is a valid one (the room card); grantItem
// refuses it.
constexpr int kInvalidId = -1;

// Item ids of the miscellaneous prizes.
constexpr int kRoomCard = 0, kWave = 9, kFlag = 10, kFirePunch = 11;

// The id matters only for miscellaneous prizes, whose type covers several items; an unknown id
// gives an empty title.
const char* titleOf(r_type type, int id) {
  switch (type) {
    case r_type::coin: return "Moedas";
    case r_type::cristal: return "Gemas";
    case r_type::skin: return "Skin";
    case r_type::exp: return "Exp";
    case r_type::acessorios: return "Acessorios";
    case r_type::emoji: return "Emoji";
    case r_type::avatar: return "Avatar";
    case r_type::diversos:
      switch (id) {
        case kRoomCard: return "Card Sala";
        case kWave: return "Tchau";
        case kFlag: return "Bandeirão";
        case kFirePunch: return "Punho de Fogo";
        default: return "";
      }
  }
  return "";
}
}  // namespace

// The id is reset so that one left by an earlier item prize does not linger; currency grants don't
// read it.
void RewardTarrow::Refresh(const std::string& valor, r_type rtype, bool active) {
  unitid = 0;
  present(valor, rtype, active, {});
}

void RewardTarrow::Refresh(const std::string& valor, r_type rtype, bool active, const std::string& id,
                           const std::string& iconsp) {
  // Text that doesn't parse and negative numbers both end as kInvalidId: "12" gives 12, "-3" gives
  // -1. The panel still opens, but no item is granted.
  auto parsed = answers::parseDecimal(id);
  if (!parsed || *parsed < 0) app().log().warningf("prize item id '{}' is not an item id", id);
  unitid = parsed && *parsed >= 0 ? *parsed : kInvalidId;
  present(valor, rtype, active, iconsp);
}

void RewardTarrow::present(const std::string& valor, r_type rtype, bool active, const std::string& iconsp) {
  Amount = valor;
  type = rtype;
  if (auto* t = amount.get()) t->setText(valor);
  std::string picture = iconsp;
  // Currency types override the caller's picture. The room card falls back to its own icon only
  // when none was passed, and any other item shows what the caller gave.
  if (rtype == r_type::coin) picture = icon_coin;
  else if (rtype == r_type::cristal) picture = icon_gema;
  else if (rtype == r_type::exp) picture = icon_exp;
  else if (rtype == r_type::diversos && iconsp.empty() && unitid == kRoomCard) picture = icon_roomCustom;
  if (auto* i = icon.get()) i->setSprite(picture);
  if (auto* t = tittle.get()) t->setText(titleOf(rtype, unitid));
  // The raw text was already written above, so this blanks it when it isn't a positive number:
  // "50" stays visible, "0" disappears. Amount itself keeps the original text for Receber.
  if (!valor.empty()) {
    auto value = answers::parseDecimal(valor);
    if (!value || *value <= 0)
      if (auto* t = amount.get()) t->setText("");
  }
  if (active)
    if (auto* group = canvas.get()) {
      group->gameObject().setActive(true);
      group->setAlpha(1.0f);
      group->setInteractable(true);
      group->setBlocksRaycasts(true);
    }
  // The grant comes before the button is locked and doesn't depend on the player pressing it, so
  // closing the panel early loses nothing.
  Receber();
  if (auto* b = btn_receber.get()) b->setInteractable(false);
  invoke("receber", kReceiveButtonDelaySeconds, [this] { receber(); });
}

// Works from type, Amount and unitid as present left them. It keeps no record of having run, so a
// second call adds a currency amount again, while an owned item stays single.
void RewardTarrow::Receber() {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto& log = app().log();
  switch (type) {
    case r_type::coin:
    case r_type::cristal:
    case r_type::exp: {
      auto value = answers::parseDecimal(Amount);
      if (Amount.empty() || !value || *value <= 0) {
        if (!Amount.empty() && !value) log.warningf("prize amount '{}' is not a number; nothing granted", Amount);
        break;
      }
      int& balance = type == r_type::coin ? p.money : type == r_type::cristal ? p.cash : p.exp;
      // Added in 64 bits because the int sum could overflow; the result is capped. A balance of
      // 2147483600 plus 100 becomes 2147483647 instead of wrapping negative.
      long long sum = static_cast<long long>(balance) + *value;
      balance = sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
      save();
      break;
    }
    case r_type::skin: grantItem(p.skins, unitid, false); break;
    case r_type::acessorios: grantItem(p.acessorios, unitid, false); break;
    case r_type::emoji: grantItem(p.emoji, unitid, true); break;
    case r_type::avatar: break;  // shown only
    case r_type::diversos:
      switch (unitid) {
        case kRoomCard: {
          auto value = answers::parseDecimal(Amount);
          if (!value || *value <= 0) {
            log.warningf("room card amount '{}' is not a positive number; nothing granted", Amount);
            break;
          }
          p.cardRoom += *value;
          save();
          refreshHeader();
          log.info("Ganhei Card Room");
          break;
        }
        // Wave, flag and fire punch are effects: the prize id is translated to an effect id (9 to
        // 2, 10 to 1, 11 to 0), and that one goes into the efeitos list.
        case kWave:
          effect = 2;
          Efeitos();
          log.info("Ganhei Tchauzin");
          break;
        case kFlag:
          effect = 1;
          Efeitos();
          refreshHeader();
          log.info("Ganhei Bandeirao");
          break;
        case kFirePunch:
          effect = 0;
          Efeitos();
          refreshHeader();
          log.info("Ganhei Punho de FOgo");
          break;
        default: log.warningf("no miscellaneous prize has id {}; nothing granted", unitid);
      }
      break;
  }
  refreshHeader();
}

// Edits the profile list in place, so the caller must pass the list matching the prize type. Only
// emoji passes emptyMeansZero as true; it is handed on to itemlist::append.
bool RewardTarrow::grantItem(std::string& list, int id, bool emptyMeansZero) {
  auto& log = app().log();
  if (id == kInvalidId) {
    log.warning("prize without an item id; nothing granted");
    return false;
  }
  if (itemlist::owns(list, id)) {
    log.infof("ID: ja tem: {}", id);
    log.info("ja tem uma skin dessa");
    // A duplicate leaves the list unchanged but still triggers a save.
    save();
    return false;
  }
  itemlist::append(list, id, emptyMeansZero);
  log.info("nao tinha a skin");
  save();
  return true;
}

void RewardTarrow::Efeitos() { grantItem(app().shared<InfoPlayerNetwork>().efeitos, effect, false); }

void RewardTarrow::receber() {
  if (auto* b = btn_receber.get()) b->setInteractable(true);
}

void RewardTarrow::fechar() {
  if (auto* group = canvas.get()) group->gameObject().setActive(false);
}

// Uses unitid as an index into the skin materials, so it makes sense only after a skin prize. It
// stores the material's name in the settings and doesn't touch a character here.
void RewardTarrow::EquiparPersonagem() {
  const auto& materials = app().shared<RewardTables>().skinMaterials;
  if (unitid < 0 || unitid >= static_cast<int>(materials.size())) {
    app().log().warningf("no skin material for id {}", unitid);
    return;
  }
  app().settings().setString(keys::skin, materials[unitid].name);
  app().log().info("Equipou");
}

// Without a hub the grant stays in the in-memory profile and nothing is written from here.
void RewardTarrow::save() {
  if (auto* hub = eventConfig.get()) hub->refreshBD();
}

void RewardTarrow::refreshHeader() {
  if (auto* p = player.get()) p->atualizarINFO();
}

}  // namespace tarrow
