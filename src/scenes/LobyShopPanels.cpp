// The shop screen: the catalogue pages (skins, accessories, avatars, emotes, effects) whose
// slots equip the owned items on the menu character, the chests, coin packs, room cards, the
// ninja animation and the nickname card. The prices on the buttons are settings. A double tap
// on the menu character opens it too.
#include "economy/Loja.h"
#include "economy/PreviewPersonagem.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardTarrow.h"
#include "profile/teste.h"
#include "ui/InfomartiveMSG.h"
#include "economy/RewardTables.h"
#include "economy/Skins.h"
#include "economy/ativarItemLoja.h"
#include "economy/avatar.h"
#include "economy/efeitos.h"
#include "platform/kit/TouchButton.h"
#include "platform/ui/CanvasGroup.h"
#include "profile/Conexao.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

namespace {

constexpr int kRoomCardDigits = 3;

/// A usable slot of a page: a button with its lock picture, input group and item picture.
ativarItemLoja* addSlot(App& app, GameObject* page, const ShopItem& item, int id, std::function<void()> onClick) {
  Button* button = kit::button(app, "slot_" + std::to_string(id), page);
  GameObject& o = button->gameObject();
  auto* slot = o.addComponent<ativarItemLoja>();
  slot->canvas = o.addComponent<CanvasGroup>();
  slot->img_cadeado = kit::image(app, "img_cadeado", &o);
  slot->icon = kit::image(app, "icon", &o, item.icon);
  slot->id = slot->idLoja = id;
  if (onClick) button->onClick.addListener(std::move(onClick));
  return slot;
}

template <class Fn>
std::vector<Ref<ativarItemLoja>> addPage(App& app, GameObject* shop, const char* name, const std::vector<ShopItem>& items,
                                         Fn action) {
  GameObject* page = kit::panel(app, name, shop);
  std::vector<Ref<ativarItemLoja>> slots;
  for (size_t i = 0; i < items.size(); ++i) slots.push_back(addSlot(app, page, items[i], static_cast<int>(i), action(i)));
  return slots;
}

/// A chest's pool: display slots naming skins of the skins page.
std::vector<Ref<ativarItemLoja>> addPool(App& app, GameObject* shop, const char* name, const std::vector<int>& skinIds,
                                         const std::vector<ShopItem>& skins) {
  GameObject* pool = kit::panel(app, name, shop, false);
  std::vector<Ref<ativarItemLoja>> slots;
  for (int id : skinIds) {
    auto* slot = addSlot(app, pool, skins[id], id, {});
    slots.push_back(slot);
  }
  return slots;
}

template <class Arg>
void priced(App& app, GameObject* shop, const std::string& name, Loja* loja, void (Loja::*buy)(Arg), Arg argument) {
  auto* b = kit::button(app, name, shop);
  b->onClick.addListener([ref = Ref<Loja>(loja), buy, argument] {
    if (auto* l = ref.get()) (l->*buy)(argument);
  });
}

}  // namespace

void addShopPanels(LobyScene& s) {
  App& app = s.app;
  const auto& catalogue = app.shared<RewardTables>().shop;
  const Config& config = app.config();
  GameObject* screen = kit::panel(app, "Loja", s.menu, false);
  auto* loja = screen->addComponent<Loja>();
  loja->teste = s.backend;
  loja->player = s.player;
  loja->Reward = s.reward;
  loja->Msg = s.info;
  loja->hub = s.hub;
  if (auto* trade = s.conexao->canvas_tradeNick.get()) loja->tradeNickPanel = &trade->gameObject();
  Skins* outfit = s.character->getComponent<Skins>();
  avatar* avatars = s.avatars;

  loja->skins = addPage(app, screen, "skins", catalogue.skins, [outfit](size_t i) {
    return [ref = Ref<Skins>(outfit), i] {
      if (auto* o = ref.get()) o->colocarSkin(static_cast<int>(i));
    };
  });
  loja->acessorios = addPage(app, screen, "acessorios", catalogue.acessorios, [&](size_t i) {
    return [ref = Ref<Skins>(outfit), item = catalogue.acessorios[i]] {
      Skins* o = ref.get();
      if (!o) return;
      if (item.category == "head") o->activeHead(item.index);
      else if (item.category == "hand") o->activeHand(item.index);
      else if (item.category == "schould") o->activeSchould(item.index);
    };
  });
  loja->avatars = addPage(app, screen, "avatars", catalogue.avatars, [avatars](size_t i) {
    return [ref = Ref<avatar>(avatars), i] {
      if (auto* a = ref.get()) a->AttAvatar(static_cast<int>(i));
    };
  });
  loja->emojis = addPage(app, screen, "emojis", catalogue.emojis, [](size_t) { return std::function<void()>(); });
  auto* effects = screen->addComponent<efeitos>();
  effects->Msg = s.info;
  static constexpr void (efeitos::*effectChoices[])() = {&efeitos::Punho, &efeitos::Bandeirao, &efeitos::Tchau,
                                                         &efeitos::Ninja};
  loja->efeitos = addPage(app, screen, "efeitos", catalogue.efeitos, [effects](size_t i) {
    return [ref = Ref<efeitos>(effects), i] {
      if (auto* e = ref.get(); e && i < std::size(effectChoices)) (e->*effectChoices[i])();
    };
  });
  kit::button(app, "btn_tirarItens", screen, outfit, &Skins::desactiveIntem);

  loja->Comun = addPool(app, screen, "Comun", catalogue.Comun, catalogue.skins);
  loja->Raro = addPool(app, screen, "Raro", catalogue.Raro, catalogue.skins);
  loja->Lendario = addPool(app, screen, "Lendario", catalogue.Lendario, catalogue.skins);

  priced<const std::string&>(app, screen, "btn_bauComun", loja, &Loja::bauSkins, "comun");
  priced<const std::string&>(app, screen, "btn_bauRara", loja, &Loja::bauSkins, "rara");
  priced<const std::string&>(app, screen, "btn_bauLendaria", loja, &Loja::bauSkins, "lendaria");
  priced<const std::string&>(app, screen, "btn_bauAcessorios", loja, &Loja::bauAcessorios,
                             config.get("economy.shop.accessoryChest"));
  priced<const std::string&>(app, screen, "btn_bauEmoji", loja, &Loja::bauEmoji, config.get("economy.shop.emojiChest"));
  for (const auto& [name, pack] : config.withPrefix("economy.shop.coinPacks."))
    priced<const std::string&>(app, screen, "btn_moedas_" + name, loja, &Loja::bauMoedas, pack);
  priced(app, screen, "btn_buyNinja", loja, &Loja::BuyAnimNinja, config.getInt("economy.shop.animNinja", -1));
  priced(app, screen, "btn_buyTradeNick", loja, &Loja::BuyTradeNick, config.getInt("economy.shop.tradeNick", -1));
  priced(app, s.menu, "btn_abrirTradeNick", loja, &Loja::BuyTradeNick, config.getInt("economy.shop.tradeNick", -1));
  priced(app, screen, "btn_animNormal", loja, &Loja::useAnime, 0);
  loja->animeNinja = kit::button(app, "animeNinja", screen);
  loja->animeNinja->onClick.addListener([ref = Ref<Loja>(loja)] {
    if (auto* l = ref.get()) l->useAnime(1);
  });

  loja->qtdRoom = kit::input(app, "qtdRoom", screen, kRoomCardDigits);
  loja->countCardRoom = kit::text(app, "countCardRoom", screen);
  kit::button(app, "btn_buyRoom", screen, loja, &Loja::BuyRoomCustom);

  kit::button(app, "btn_loja", s.menu, loja, &Loja::Abrir);
  kit::closer(app, "btn_fechar", screen);

  // A double tap on the menu character opens the shop on its skins page.
  auto* preview = s.character->addComponent<PreviewPersonagem>();
  preview->toque = app.createObject("btn_personagem", s.menu)->addComponent<TouchButton>("Personagem");
  preview->loja = loja;
  preview->painelSkins = screen->find("skins");
}

}  // namespace tarrow
