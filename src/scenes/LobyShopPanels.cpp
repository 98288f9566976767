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

constexpr const char* kShop = "Canvas/Menu/Loja/";
/// The catalogue pages, each shown by its tab ("aba_" + page).
constexpr const char* kPages[] = {"skins", "acessorios", "avatars", "emojis", "efeitos"};

/// A usable slot of a page, from the screen's "ShopSlot" template: its button with its lock
/// picture, input group and item picture, laid out by the page's grid.
ativarItemLoja* addSlot(App& app, GameObject* page, const ShopItem& item, int id, std::function<void()> onClick) {
  GameObject* o = app.instantiate("ShopSlot", Vec3(0.0f), maths::identity(), page);
  if (!o) {  // the screen file lost its template (logged); a bare slot keeps the item usable
    o = app.createObject("slot", page);
    o->addComponent<Button>();
  }
  o->setName("slot_" + std::to_string(id));
  std::string path = std::string(kShop) + page->name() + "/" + o->name();
  Button* button = kit::widget<Button>(app, path);
  auto* slot = o->addComponent<ativarItemLoja>();
  slot->canvas = o->addComponent<CanvasGroup>();
  slot->img_cadeado = kit::widget<Image>(app, path + "/img_cadeado");
  slot->icon = kit::widget<Image>(app, path + "/icon");
  slot->icon->setSprite(item.icon);
  slot->id = slot->idLoja = id;
  if (onClick) button->onClick.addListener(std::move(onClick));
  return slot;
}

template <class Fn>
std::vector<Ref<ativarItemLoja>> addPage(App& app, const char* name, const std::vector<ShopItem>& items, Fn action) {
  GameObject* page = kit::object(app, std::string(kShop) + name);
  std::vector<Ref<ativarItemLoja>> slots;
  for (size_t i = 0; i < items.size(); ++i) slots.push_back(addSlot(app, page, items[i], static_cast<int>(i), action(i)));
  return slots;
}

/// A chest's pool: display slots naming skins of the skins page.
std::vector<Ref<ativarItemLoja>> addPool(App& app, const char* name, const std::vector<int>& skinIds,
                                         const std::vector<ShopItem>& skins) {
  GameObject* pool = kit::object(app, std::string(kShop) + name);
  std::vector<Ref<ativarItemLoja>> slots;
  for (int id : skinIds) slots.push_back(addSlot(app, pool, skins[id], id, {}));
  return slots;
}

/// An offer button: a press buys through the shop; its price label shows what it costs.
template <class Arg>
void priced(App& app, const std::string& name, Loja* loja, void (Loja::*buy)(Arg), Arg argument, const std::string& price) {
  auto* b = kit::widget<Button>(app, kShop + name);
  b->onClick.addListener([ref = Ref<Loja>(loja), buy, argument] {
    if (auto* l = ref.get()) (l->*buy)(argument);
  });
  if (!price.empty()) kit::widget<Text>(app, kShop + name + "/preco")->setText(price);
}

/// The tabs: each shows its page and hides the others.
void addTabs(App& app) {
  std::vector<Ref<GameObject>> pages;
  for (const char* page : kPages) pages.emplace_back(kit::object(app, std::string(kShop) + page));
  for (size_t i = 0; i < pages.size(); ++i)
    kit::widget<Button>(app, std::string(kShop) + "aba_" + kPages[i])->onClick.addListener([pages, i] {
      for (size_t j = 0; j < pages.size(); ++j)
        if (auto* p = pages[j].get()) p->setActive(i == j);
    });
}

}  // namespace

void addShopPanels(LobyScene& s) {
  App& app = s.app;
  const auto& catalogue = app.shared<RewardTables>().shop;
  const Config& config = app.config();
  GameObject* screen = kit::object(app, "Canvas/Menu/Loja");
  auto* loja = screen->addComponent<Loja>();
  loja->teste = s.backend;
  loja->player = s.player;
  loja->Reward = s.reward;
  loja->Msg = s.info;
  loja->hub = s.hub;
  if (auto* trade = s.conexao->canvas_tradeNick.get()) loja->tradeNickPanel = &trade->gameObject();
  Skins* outfit = s.character->getComponent<Skins>();
  avatar* avatars = s.avatars;

  loja->skins = addPage(app, "skins", catalogue.skins, [outfit](size_t i) {
    return [ref = Ref<Skins>(outfit), i] {
      if (auto* o = ref.get()) o->colocarSkin(static_cast<int>(i));
    };
  });
  loja->acessorios = addPage(app, "acessorios", catalogue.acessorios, [&](size_t i) {
    return [ref = Ref<Skins>(outfit), item = catalogue.acessorios[i]] {
      Skins* o = ref.get();
      if (!o) return;
      if (item.category == "head") o->activeHead(item.index);
      else if (item.category == "hand") o->activeHand(item.index);
      else if (item.category == "schould") o->activeSchould(item.index);
    };
  });
  loja->avatars = addPage(app, "avatars", catalogue.avatars, [avatars](size_t i) {
    return [ref = Ref<avatar>(avatars), i] {
      if (auto* a = ref.get()) a->AttAvatar(static_cast<int>(i));
    };
  });
  loja->emojis = addPage(app, "emojis", catalogue.emojis, [](size_t) { return std::function<void()>(); });
  auto* effects = screen->addComponent<efeitos>();
  effects->Msg = s.info;
  static constexpr void (efeitos::*effectChoices[])() = {&efeitos::Punho, &efeitos::Bandeirao, &efeitos::Tchau,
                                                         &efeitos::Ninja};
  loja->efeitos = addPage(app, "efeitos", catalogue.efeitos, [effects](size_t i) {
    return [ref = Ref<efeitos>(effects), i] {
      if (auto* e = ref.get(); e && i < std::size(effectChoices)) (e->*effectChoices[i])();
    };
  });
  addTabs(app);
  kit::onClick(kit::widget<Button>(app, std::string(kShop) + "btn_tirarItens"), outfit, &Skins::desactiveIntem);

  loja->Comun = addPool(app, "Comun", catalogue.Comun, catalogue.skins);
  loja->Raro = addPool(app, "Raro", catalogue.Raro, catalogue.skins);
  loja->Lendario = addPool(app, "Lendario", catalogue.Lendario, catalogue.skins);

  using Chest = const std::string&;
  priced<Chest>(app, "btn_bauComun", loja, &Loja::bauSkins, "comun", std::to_string(Loja::kCommonChestCoins));
  priced<Chest>(app, "btn_bauRara", loja, &Loja::bauSkins, "rara", std::to_string(Loja::kRareChestGems));
  priced<Chest>(app, "btn_bauLendaria", loja, &Loja::bauSkins, "lendaria", std::to_string(Loja::kLegendaryChestGems));
  const std::string accessories = config.get("economy.shop.accessoryChest"), emotes = config.get("economy.shop.emojiChest");
  priced<Chest>(app, "btn_bauAcessorios", loja, &Loja::bauAcessorios, accessories, accessories);
  priced<Chest>(app, "btn_bauEmoji", loja, &Loja::bauEmoji, emotes, emotes);
  // A pack is "gems@coins": it shows the coins it gives and the gems it costs.
  for (const auto& [name, pack] : config.withPrefix("economy.shop.coinPacks.")) {
    size_t at = pack.find('@');
    priced<Chest>(app, "btn_moedas_" + name, loja, &Loja::bauMoedas, pack, pack.substr(0, at));
    if (at != std::string::npos) kit::widget<Text>(app, std::string(kShop) + "btn_moedas_" + name + "/Text")->setText(
        "+" + pack.substr(at + 1));
  }
  const int ninja = config.getInt("economy.shop.animNinja", -1), tradeNick = config.getInt("economy.shop.tradeNick", -1);
  priced(app, "btn_buyNinja", loja, &Loja::BuyAnimNinja, ninja, std::to_string(ninja));
  priced(app, "btn_buyTradeNick", loja, &Loja::BuyTradeNick, tradeNick, std::to_string(tradeNick));
  // The menu's pencil by the nickname buys the nickname card too: only a paid card opens the panel.
  kit::widget<Button>(app, "Canvas/Menu/btn_abrirTradeNick")->onClick.addListener([ref = Ref<Loja>(loja), tradeNick] {
    if (auto* l = ref.get()) l->BuyTradeNick(tradeNick);
  });
  priced(app, "btn_animNormal", loja, &Loja::useAnime, 0, "");
  loja->animeNinja = kit::widget<Button>(app, std::string(kShop) + "animeNinja");
  loja->animeNinja->onClick.addListener([ref = Ref<Loja>(loja)] {
    if (auto* l = ref.get()) l->useAnime(1);
  });

  loja->qtdRoom = kit::widget<InputField>(app, std::string(kShop) + "qtdRoom");
  loja->countCardRoom = kit::widget<Text>(app, std::string(kShop) + "countCardRoom");
  kit::onClick(kit::widget<Button>(app, std::string(kShop) + "btn_buyRoom"), loja, &Loja::BuyRoomCustom);
  kit::widget<Text>(app, std::string(kShop) + "btn_buyRoom/preco")->setText(std::to_string(Loja::kRoomCardCoins));

  kit::onClick(kit::widget<Button>(app, "Canvas/Menu/btn_loja"), loja, &Loja::Abrir);
  kit::shows(kit::widget<Button>(app, std::string(kShop) + "btn_fechar"), screen, false);

  // A double tap on the menu character opens the shop on its skins page.
  auto* preview = s.character->addComponent<PreviewPersonagem>();
  preview->toque = kit::object(app, "Canvas/Menu/btn_personagem")->addComponent<TouchButton>("Personagem");
  preview->loja = loja;
  preview->painelSkins = kit::object(app, std::string(kShop) + "skins");
}

}  // namespace tarrow
