/*
 * Fills the shop's pages from the shared player record and runs its purchases. Opening the shop
 * rewrites a "true"/"false" key per slot in the stored settings and draws the avatar, skin,
 * accessory and emote pages from those keys, while the effects page works on its slots directly.
 * Purchases run in callbacks given to afterReload, so the balance is tested there and not at the
 * click. Prices are taken from the shared record on the device, except for the nickname card,
 * where the backend sends back the new balance.
 */
#include "economy/Loja.h"

#include <algorithm>
#include <cctype>

#include "economy/Network_BasePlayer.h"
#include "economy/RewardTarrow.h"
#include "economy/afterReload.h"
#include "economy/ativarItemLoja.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "profile/BackendAnswers.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "ui/CnCCEvents.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

namespace {

// Used both as the id stored in the player's efeitos list and as an index into the effects page,
// so the page order must keep to it.
constexpr int kNinjaEffect = itemlist::kNinjaAnimationEffect;
constexpr float kErrorSeconds = 5, kRoomCardsSeconds = 3, kBoughtSeconds = 5, kAnimationSeconds = 3;
constexpr const char* kRoomCardItem = "0";

/// Stores "false" for every slot of the page, then "true" for each owned id. The cache holds
/// one key per slot: ids the page does not have (a damaged list) add no keys to the store.
void rebuildCache(App& app, const char* prefix, size_t slots, const std::vector<int>& owned) {
  auto& settings = app.settings();
  for (size_t i = 0; i < slots; ++i) settings.setString(prefix + std::to_string(i), "false");
  // A negative id turns into a huge size_t and fails the same test as one past the end. With 3
  // slots and owned ids 1 and 7, the keys end as false, true, false.
  for (int id : owned)
    if (static_cast<size_t>(id) < slots) settings.setString(prefix + std::to_string(id), "true");
}

void showPage(App& app, const char* prefix, const std::vector<Ref<ativarItemLoja>>& page, const std::string& open,
              const std::string& closed) {
  // Ownership is read back from the store, so keys set after rebuildCache count as owned too.
  for (size_t i = 0; i < page.size(); ++i)
    if (auto* slot = page[i].get()) slot->show(app.settings().getString(prefix + std::to_string(i)) == "true", open, closed);
}

/// A price fixed on a shop button: a non-negative decimal number.
std::optional<int> priceOf(App& app, std::string_view text) {
  auto value = answers::parseDecimal(text);
  // Zero passes as a price; a negative one would add to the balance when subtracted.
  if (!value || *value < 0) {
    app.log().errorf("shop button price '{}' is not a price; nothing bought", text);
    return std::nullopt;
  }
  return value;
}

/// Digits with an optional sign: a number, even when too large for an int.
bool looksNumeric(std::string_view text) {
  text = answers::trim(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // The parameter is unsigned char because std::isdigit is undefined for negative values, which
  // accented letters can give. A lone sign leaves an empty text and is not a number.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

void Loja::Start() { showCardCount(); }

void Loja::OnEnable() {
  // OnDisable removes this same pair, so a disabled shop is not called when the player's data
  // changes.
  if (auto* h = hub.get()) h->attplayersInfo.subscribe(this, &Loja::showCardCount);
}

void Loja::OnDisable() {
  if (auto* h = hub.get()) h->attplayersInfo.unsubscribe(this, &Loja::showCardCount);
}

void Loja::showCardCount() {
  if (auto* t = countCardRoom.get()) t->setText(std::to_string(app().shared<InfoPlayerNetwork>().cardRoom));
}

// ---- the catalogue pages ----------------------------------------------------------------

void Loja::Abrir() {
  gameObject().setActive(true);
  AbrirLoja();
  AbrirLojaEmoji();
  AbrirLojaEfeitos();
}

void Loja::AbrirLoja() {
  App& a = app();
  const auto& p = a.shared<InfoPlayerNetwork>();
  rebuildCache(a, "avatarLoja", avatars.size(), itemlist::ids(p.avatars));
  rebuildCache(a, "skinLoja", skins.size(), itemlist::ids(p.skins));
  rebuildCache(a, "acessoriosLoja", acessorios.size(), itemlist::ids(p.acessorios));
  auto& settings = a.settings();
  // These starter items must be set after rebuildCache, which would reset them to "false", and
  // before showPage, which reads them. They live in the cache only; the player's own lists stay as
  // they are.
  for (const char* key : {"acessoriosLoja1", "acessoriosLoja0", "skinLoja0", "skinLoja1", "avatarLoja0", "avatarLoja1"})
    settings.setString(key, "true");
  if (p.status == "betavip") settings.setString("avatarLoja2", "true");
  showPage(a, "avatarLoja", avatars, icon_ativo, icon_inativo);
  showPage(a, "skinLoja", skins, icon_ativo, icon_inativo);
  showPage(a, "acessoriosLoja", acessorios, icon_ativo, icon_inativo);
  if (auto* b = animeNinja.get()) b->setInteractable(p.anim == "1");
}

void Loja::AbrirLojaEmoji() { openEmotePage(app(), emojis, icon_ativo, icon_inativo); }

void Loja::openEmotePage(App& app, const std::vector<Ref<ativarItemLoja>>& page, const std::string& open,
                         const std::string& closed) {
  auto& p = app.shared<InfoPlayerNetwork>();
  // This changes the shared record itself, while the key set below also covers a list that has
  // other emotes but not 0.
  if (p.emoji.empty()) p.emoji = "0";
  rebuildCache(app, "emojiLoja", page.size(), itemlist::ids(p.emoji));
  app.settings().setString("emojiLoja0", "true");
  showPage(app, "emojiLoja", page, open, closed);
}

void Loja::AbrirLojaEfeitos() {
  const auto& p = app().shared<InfoPlayerNetwork>();
  // All slots are reset before the owned ones are released, so an effect no longer in the list
  // does not stay open from an earlier visit.
  for (auto& slot : efeitos)
    if (auto* s = slot.get()) s->cadear();
  for (int e : itemlist::ids(p.efeitos)) {
    app().log().infof("INFO_{}", e);
    if (e < static_cast<int>(efeitos.size()))
      if (auto* s = efeitos[e].get()) s->liberar();
  }
  // The anim flag releases the ninja slot even when its id is not in the efeitos list.
  if (p.anim == "1" && kNinjaEffect < static_cast<int>(efeitos.size()))
    if (auto* s = efeitos[kNinjaEffect].get()) s->liberar();
}

// ---- chests and packs -------------------------------------------------------------------

void Loja::bauSkins(const std::string& type) {
  afterReload(*this, teste.get(), "no skin chest", [type](Loja& me) {
    auto& p = me.app().shared<InfoPlayerNetwork>();
    const bool common = type == "comun";
    const auto* pool = common ? &me.Comun : type == "rara" ? &me.Raro : type == "lendaria" ? &me.Lendario : nullptr;
    // Both refusals come before any payment, so an unknown type or an empty pool costs nothing.
    if (!pool) return me.app().log().warningf("no skin chest '{}'", type);
    if (pool->empty()) return me.app().log().errorf("the '{}' chest has no skins; nothing bought", type);
    if (common) {
      if (p.money < kCommonChestCoins) return me.notEnough("coins");
      p.money -= kCommonChestCoins;
    } else if (!me.payGems(type == "rara" ? kRareChestGems : kLegendaryChestGems)) {
      return;
    }
    // The prize id is the slot's idLoja and not the drawn index, because each rarity pool numbers
    // its slots on its own.
    if (auto* slot = (*pool)[me.app().random().range(0, static_cast<int>(pool->size()))].get())
      if (auto* present = me.Reward.get())
        present->Refresh("0", r_type::skin, true, std::to_string(slot->idLoja),
                         slot->icon ? slot->icon->sprite() : std::string());
    me.refreshHeader();
  });
}

// The draw starts at 2 because AbrirLoja gives accessories 0 and 1 to everyone.
void Loja::bauAcessorios(const std::string& type) { gemChest(type, 2, false); }

// The draw starts at 1 because emote 0 is open to everyone.
void Loja::bauEmoji(const std::string& type) { gemChest(type, 1, true); }

void Loja::gemChest(const std::string& priceText, int first, bool emote) {
  auto price = priceOf(app(), priceText);
  if (!price) return;
  afterReload(*this, teste.get(), "no chest opened", [price = *price, first, emote](Loja& me) {
    auto& page = emote ? me.emojis : me.acessorios;
    // Tested before paying: with 2 accessories and first = 2 there is nothing to draw, while with
    // 5 the draw runs from 2 to 4. Here the index in the page is itself the prize id.
    if (static_cast<int>(page.size()) <= first) {
      me.app().log().error("the chest's page has no item to draw; nothing bought");
      return;
    }
    if (!me.payGems(price)) return;
    int index = me.app().random().range(first, static_cast<int>(page.size()));
    std::string picture = page[index] && page[index]->icon ? page[index]->icon->sprite() : std::string();
    if (auto* present = me.Reward.get())
      present->Refresh("0", emote ? r_type::emoji : r_type::acessorios, true, std::to_string(index), picture);
    me.refreshHeader();
  });
}

void Loja::bauMoedas(const std::string& value) {
  auto pieces = answers::split(value, '@');
  // "50@1000" means 1000 coins for 50 gems. Any other number of pieces leaves both values empty,
  // and a pack of 0 coins is refused although a price of 0 is not.
  auto coins = pieces.size() == 2 ? answers::parseDecimal(pieces[1]) : std::nullopt;
  auto price = pieces.size() == 2 ? priceOf(app(), pieces[0]) : std::nullopt;
  if (!price || !coins || *coins <= 0) {
    app().log().errorf("coin pack '{}' is not '<gems>@<coins>'; nothing bought", value);
    return;
  }
  afterReload(*this, teste.get(), "no coin pack bought", [price = *price, coins = *coins](Loja& me) {
    if (!me.payGems(price)) return;
    if (auto* present = me.Reward.get()) present->Refresh(std::to_string(coins), r_type::coin, true);
    me.refreshHeader();
  });
}

// ---- room cards -------------------------------------------------------------------------

void Loja::BuyRoomCustom() {
  afterReload(*this, teste.get(), "no room cards bought", [](Loja& me) {
    const std::string typed = me.qtdRoom ? me.qtdRoom->text() : std::string();
    auto q = answers::parseDecimal(typed);
    // "abc" ends here without a message, while a number too large for an int goes on to the range
    // notice below.
    if (!q && !looksNumeric(typed)) return;  // not a number: nothing to do
    if (!q || *q <= 0 || *q > kMostRoomCards) {
      me.notice("Error", "Valor Permitido de 1~~99", Color::red(), kErrorSeconds);
      return;
    }
    auto& p = me.app().shared<InfoPlayerNetwork>();
    // The range test above comes first, which bounds this product to kMostRoomCards times the card
    // price.
    const int cost = *q * kRoomCardCoins;
    if (p.money < cost) return me.notEnough("coins");
    p.money -= cost;
    me.notice("Parabéns", "Voçe adquiriu um card de sala Personalizada", Color::green(), kRoomCardsSeconds);
    if (auto* present = me.Reward.get())
      present->Refresh(std::to_string(*q), r_type::diversos, true, kRoomCardItem, me.icon_roomCard);
    me.showCardCount();
  });
}

void Loja::removeRoom() {
  afterReload(*this, teste.get(), "no room card spent", [](Loja& me) {
    auto& p = me.app().shared<InfoPlayerNetwork>();
    // The count is tested inside the callback, next to the subtraction, so it cannot drop below 0
    // here.
    if (p.cardRoom <= 0) return;
    p.cardRoom -= 1;
    if (auto* pl = me.player.get()) pl->atualizarBD();
    me.refreshHeader();
    me.showCardCount();
  });
}

void Loja::updRoom() {
  app().shared<InfoPlayerNetwork>().cardRoom += 1;
  refreshHeader();
  showCardCount();
}

// ---- the ninja animation and the nickname card ------------------------------------------

void Loja::BuyAnimNinja(int valor) {
  // A negative valor would pass the balance test in payGems and add gems, so it goes through the
  // same check as a price read from text.
  if (!priceOf(app(), std::to_string(valor))) return;
  afterReload(*this, teste.get(), "no ninja animation bought", [valor](Loja& me) {
    if (me.payGems(valor)) {
      // Recorded in the same upload as the payment: nothing later can lose what was paid for.
      itemlist::append(me.app().shared<InfoPlayerNetwork>().efeitos, kNinjaEffect);
      if (auto* pl = me.player.get()) pl->atualizarBD();
      me.notice("Parabéns", "Você comprou animacão de Ninja", Color::green(), kBoughtSeconds);
    }
    me.refreshHeader();
  });
}

void Loja::updNinja() {
  afterReload(*this, teste.get(), "the ninja animation is not recorded again", [](Loja& me) {
    itemlist::append(me.app().shared<InfoPlayerNetwork>().efeitos, kNinjaEffect);
    if (auto* pl = me.player.get()) pl->atualizarBD();
  });
}

void Loja::BuyTradeNick(int valor) {
  if (!priceOf(app(), std::to_string(valor))) return;
  afterReload(*this, teste.get(), "no nickname card bought", [valor](Loja& me) {
    auto& p = me.app().shared<InfoPlayerNetwork>();
    // A held card is looked at before the gems, so a player who already has one is not charged
    // again and can rename with an empty balance.
    if (p.cartaoNick > 0) {  // a card bought earlier, kept by the backend until a rename uses it
      if (auto* panel = me.tradeNickPanel.get()) panel->setActive(true);
    } else if (p.cash < valor) {
      me.notEnough("gems");
    } else if (auto* backend = me.teste.get()) {
      // The backend takes the gems and holds the card, so a modified client cannot rename for free.
      backend->CartaoNick([self = Ref<Loja>(&me)](std::optional<cartaoNickInfo> answer) {
        // The answer may come after the shop is gone; the Ref then yields null, where the captured
        // reference would dangle. An empty answer changes nothing.
        if (auto* loja = self.get(); loja && answer) loja->nicknameCardAnswer(*answer);
      });
      // The header is not refreshed yet, since nicknameCardAnswer does it once the new balance is
      // in.
      return;
    }
    me.refreshHeader();
  });
}

void Loja::nicknameCardAnswer(const cartaoNickInfo& answer) {
  auto& p = app().shared<InfoPlayerNetwork>();
  // The backend's figures replace the local ones instead of being subtracted from them, and this
  // happens on a refusal too, so the header then shows the balance the backend reported.
  p.cash = answer.cash;
  p.cartaoNick = answer.cartaoNick;
  if (answer.sold()) {
    notice("Parabéns", "Você comprou Cartão troca de nick", Color::green(), kBoughtSeconds);
    if (auto* panel = tradeNickPanel.get()) panel->setActive(true);
  } else {
    notEnough("gems");
  }
  refreshHeader();
}

void Loja::useAnime(int anime) {
  app().settings().setInt("animType", anime);
  notice("Server", anime == 0 ? "Você selecionou Animação Normal." : "Você selecionou Animação Ninja.", Color::cyan(),
         kAnimationSeconds);
}

// ---- shared steps -----------------------------------------------------------------------

bool Loja::payGems(int price) {
  auto& p = app().shared<InfoPlayerNetwork>();
  // A balance equal to the price is enough: 30 gems pay a price of 30 and leave 0. On false
  // nothing was taken and the player has been told, so callers just stop. Only the shared record
  // changes here; storing it is up to the caller.
  if (p.cash < price) {
    notEnough("gems");
    return false;
  }
  p.cash -= price;
  return true;
}

void Loja::notEnough(const char* what) {
  // The string_view makes this compare the text and not the pointers. Any word other than "coins"
  // gives the gems message.
  notice("Error", std::string_view(what) == "coins" ? "Não ha moedas suficiente" : "Não ha Gemas suficiente",
         Color::red(), kErrorSeconds);
}

void Loja::notice(const std::string& title, const std::string& text, const Color& colour, float seconds) {
  if (auto* m = Msg.get()) m->mensagem(title, text, 0, colour, seconds);
}

void Loja::refreshHeader() {
  if (auto* pl = player.get()) pl->atualizarINFO();
}

}  // namespace tarrow
