// The shop of the menu against the real backend on loopback: every purchase checks the
// server's balance after a reload, chests, room cards, the ninja animation, the nickname
// card, the catalogue pages' locks, the outfit the pages put on the menu character and the
// double tap on that character that opens the shop.
#include <gtest/gtest.h>

#include "MenuHarness.h"
#include "economy/Loja.h"
#include "economy/RewardTables.h"
#include "economy/RewardTarrow.h"
#include "economy/Skins.h"
#include "economy/ativarItemLoja.h"
#include "economy/reward_coldown.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/LocalAdProvider.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/TouchButton.h"
#include "platform/ui/SpinWheel.h"
#include "profile/BackendAnswers.h"
#include "profile/ItemList.h"
#include "profile/teste.h"

namespace tarrow::test {
namespace {

// The trailing slash lets a name be appended directly. Appending a literal needs
// std::string(kShop) first, since two char pointers cannot be added.
constexpr const char* kShop = "Canvas/Menu/Loja/";

struct ShopMenu : LoggedInMenu {
  // The balances belong to the account before the login, so the menu loads them as its starting
  // profile.
  Device& openShop(backend::ProfileUpload balances) {
    Device& d = loggedIn(balances);
    d.click("Canvas/Menu/btn_loja");
    return d;
  }
  // The prize of an earlier purchase may still be presented over the shop, so it is collected
  // before the click. The settle afterwards gives the reload and the upload time to finish.
  void buy(const std::string& button) {
    device->collectPrize();
    device->click(kShop + button);
    device->settle();
  }
  Loja& loja() { return *device->object("Canvas/Menu/Loja")->getComponent<Loja>(); }
  // The slot's own lock state is asked, not the owned list, so this also shows whether the page
  // was refreshed.
  bool usable(const std::string& page, int slot) {
    return device->object(kShop + page + "/slot_" + std::to_string(slot))->getComponent<ativarItemLoja>()->usable();
  }
  const ShopCatalogue& catalogue() { return device->app().shared<RewardTables>().shop; }
};

// Exactly one id must be owned, and it must come from this chest's pool. The caller therefore
// starts from the empty list "_".
bool inPool(const std::vector<int>& pool, const std::string& skins) {
  auto owned = itemlist::ids(skins);
  return owned.size() == 1 && std::find(pool.begin(), pool.end(), owned[0]) != pool.end();
}

TEST_F(ShopMenu, SkinChestsBuyWithExactlyThePriceOnTheServerAndRefuseOneShort) {
  Device& d = openShop({.cash = 0, .money = 0});
  // The pool is a reference into the app's shared catalogue, so the cases must not outlive the
  // device.
  struct Case {
    const char* button;
    backend::ProfileUpload server;
    const char* refusal;  ///< nullptr: bought
    const std::vector<int>& pool;
  };
  // Each chest appears twice, one unit short and then with the exact price: 4999 and 5000 coins,
  // 449 and 450 gems, 999 and 1000 gems. A purchase therefore leaves both balances at 0.
  const Case cases[] = {
      {"btn_bauComun", {.cash = 0, .money = 4999, .skins = "_"}, "Error|Não ha moedas suficiente", catalogue().Comun},
      {"btn_bauComun", {.cash = 0, .money = 5000, .skins = "_"}, nullptr, catalogue().Comun},
      {"btn_bauRara", {.cash = 449, .money = 0, .skins = "_"}, "Error|Não ha Gemas suficiente", catalogue().Raro},
      {"btn_bauRara", {.cash = 450, .money = 0, .skins = "_"}, nullptr, catalogue().Raro},
      {"btn_bauLendaria", {.cash = 999, .money = 0, .skins = "_"}, "Error|Não ha Gemas suficiente", catalogue().Lendario},
      {"btn_bauLendaria", {.cash = 1000, .money = 0, .skins = "_"}, nullptr, catalogue().Lendario},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " with " + std::to_string(*c.server.money) + " coins, " +
                 std::to_string(*c.server.cash) + " gems");
    // The device's copy says rich; only the server's balance counts.
    profile().money = profile().cash = 100000;
    // The balance is written straight into the store, so the device learns of it only by
    // reloading. Resetting skins to "_" also removes what an earlier case bought.
    backend.store().uploadProfile(kCode, c.server);
    d.settle(3);  // earlier notices leave the screen
    buy(c.button);
    auto account = stored();
    if (c.refusal) {
      EXPECT_TRUE(noticed(c.refusal));
      EXPECT_EQ(account.money, *c.server.money);
      EXPECT_EQ(account.cash, *c.server.cash);
      EXPECT_EQ(profile().skins, "_");
    } else {
      EXPECT_EQ(account.money, 0);
      EXPECT_EQ(account.cash, 0);
      EXPECT_TRUE(inPool(c.pool, account.skins)) << account.skins;
      EXPECT_TRUE(d.shown("Canvas/RewardTarrow"));
    }
  }
}

TEST_F(ShopMenu, APurchaseWhoseReloadFailsChangesNothing) {
  Device& d = openShop({.cash = 5000, .money = 90000});
  // A valid amount is typed so that the room card purchase is not turned down for its amount
  // before it gets to the reload.
  d.type(std::string(kShop) + "qtdRoom", "5");
  d.app().findObjectOfType<teste>()->local = "http://127.0.0.1:1/seg/cod/";  // nothing listens there
  for (const char* button : {"btn_bauComun", "btn_bauRara", "btn_bauAcessorios", "btn_moedas_pequeno", "btn_buyRoom",
                             "btn_buyNinja", "btn_buyTradeNick"})
    buy(button);
  d.settle(2);
  // Both copies are checked: the device must not spend money it could not confirm, and the backend
  // must not have been charged.
  EXPECT_EQ(profile().money, 90000);
  EXPECT_EQ(profile().cash, 5000);
  EXPECT_EQ(profile().cardRoom, 0);
  EXPECT_EQ(stored().money, 90000);
  EXPECT_EQ(stored().skins, "_");
  EXPECT_FALSE(d.shown("Canvas/RewardTarrow"));
  // rfind with position 0 matches only at the very start, so this asks that no notice is titled
  // "Parabéns".
  for (const auto& n : d.notices()) EXPECT_EQ(n.rfind("Parabéns", 0), std::string::npos) << n;
}

TEST_F(ShopMenu, RoomCardAmounts) {
  Device& d = openShop({.money = 0, .cardRoom = 2});
  struct Case {
    const char* typed;
    int cards;        ///< cards bought
    bool rangeError;  ///< "Valor Permitido de 1~~99"
  };
  // The edges of 1 to 99 are tried from both sides. Text that is no number also buys nothing, but
  // without the range notice.
  const Case cases[] = {{"0", 0, true}, {"1", 1, false}, {"99", 99, false}, {"100", 0, true},
                        {"-5", 0, true}, {"abc", 0, false}};
  // The running total follows the cases: 2 stays 2, becomes 3 after one card and 102 after 99
  // more, and stays there for the refused amounts.
  int cards = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Coins go back to 99000 for each case while the card count carries on, so 1 card leaves 98000
    // and 99 cards leave exactly 0.
    backend.store().uploadProfile(kCode, {.money = 99000, .cardRoom = cards});
    // The pause lets the previous case's notices leave the screen, since the checks below also ask
    // that a notice is absent.
    d.settle(6);
    d.collectPrize();
    d.type(std::string(kShop) + "qtdRoom", c.typed);
    buy("btn_buyRoom");
    cards += c.cards;
    EXPECT_EQ(noticed("Error|Valor Permitido de 1~~99"), c.rangeError);
    EXPECT_EQ(noticed("Parabéns|Voçe adquiriu um card de sala Personalizada"), c.cards > 0);
    EXPECT_EQ(stored().cardRoom, cards);
    EXPECT_EQ(stored().money, 99000 - c.cards * 1000) << "99 cards cost 99000 coins";
    EXPECT_EQ(d.text(std::string(kShop) + "countCardRoom"), std::to_string(cards));
  }
  // Two cards cost 2000 coins, so 1999 is one short.
  backend.store().uploadProfile(kCode, {.money = 1999});
  d.settle(6);
  d.type(std::string(kShop) + "qtdRoom", "2");
  buy("btn_buyRoom");
  EXPECT_TRUE(noticed("Error|Não ha moedas suficiente"));
  EXPECT_EQ(stored().money, 1999);
}

TEST_F(ShopMenu, GemChestsNeverDrawTheFreeItemsAndNeverListAnIdTwice) {
  // The gems cover every draw exactly: 20 x (300 + 120) = 8400. Ending at 0 shows that each of the
  // 40 purchases went through and was charged.
  const int price = 300, emotePrice = 120, draws = 20;
  Device& d = openShop({.cash = draws * (price + emotePrice), .accessories = "_", .emotes = ""});
  auto* present = d.object("Canvas/RewardTarrow")->getComponent<RewardTarrow>();
  for (int i = 0; i < draws; ++i) {
    buy("btn_bauAcessorios");
    // Accessories 0 and 1 and emote 0 are the free items, so a draw must start at 2 here and at 1
    // for emotes. The upper bound is the size of the catalogue list.
    EXPECT_GE(present->unitid, 2);
    EXPECT_LT(present->unitid, static_cast<int>(catalogue().acessorios.size()));
    buy("btn_bauEmoji");
    EXPECT_GE(present->unitid, 1);
    EXPECT_LT(present->unitid, static_cast<int>(catalogue().emojis.size()));
  }
  auto account = stored();
  EXPECT_EQ(account.cash, 0) << "duplicates are paid for all the same";
  for (const std::string& list : {account.accessories, account.emotes}) {
    // The list "_2_5" splits into an empty piece, 2 and 5. Dropping the empty piece leaves two to
    // set against two ids, so a repeated or unreadable entry would make the counts differ.
    auto pieces = answers::split(list, '_');
    std::erase(pieces, "");
    EXPECT_EQ(pieces.size(), itemlist::ids(list).size()) << list;
  }
  EXPECT_FALSE(itemlist::owns(account.accessories, 0));
  EXPECT_FALSE(itemlist::owns(account.accessories, 1));
}

TEST_F(ShopMenu, CoinPackNinjaAnimationAndNicknameCard) {
  // The gems are the sum of the three prices, so the balance runs 1150, 1050, 250 and 0 through
  // the test.
  Device& d = openShop({.cash = 100 + 800 + 250, .money = 10});
  buy("btn_moedas_pequeno");  // 100 gems for 2500 coins
  EXPECT_EQ(stored().money, 2510);
  EXPECT_EQ(stored().cash, 1050);

  // The backend goes away right after the purchase: what was paid for is recorded anyway.
  auto* client = d.app().findObjectOfType<teste>();
  const std::string reachable = client->local;
  buy("btn_buyNinja");
  client->local = "http://127.0.0.1:1/seg/cod/";  // nothing listens there
  EXPECT_TRUE(noticed("Parabéns|Você comprou animacão de Ninja"));
  // The backend is out of reach during this wait, so the effect found in the store can only have
  // arrived before the address was changed.
  d.settle(1.5);
  EXPECT_EQ(stored().cash, 250);
  EXPECT_TRUE(itemlist::owns(stored().effects, 3)) << "recorded with the payment: " << stored().effects;
  client->local = reachable;
  // With the backend reachable again, recording the animation a second time must not add another
  // entry to the list.
  loja().updNinja();
  d.settle();
  EXPECT_EQ(stored().effects, "_3") << "recorded once";

  EXPECT_FALSE(d.shown("Canvas/Menu/TradeNick"));
  buy("btn_buyTradeNick");
  EXPECT_TRUE(noticed("Parabéns|Você comprou Cartão troca de nick"));
  EXPECT_TRUE(d.shown("Canvas/Menu/TradeNick"));
  EXPECT_EQ(stored().cash, 0);
  EXPECT_EQ(stored().nicknameCards, 1) << "the backend holds the card";
  d.settle(6);
  // The panel is hidden by hand so that its reappearance can be seen. With 0 gems left, a second
  // purchase would be refused, so the panel opening without that notice shows that the held card
  // was used.
  d.object("Canvas/Menu/TradeNick")->setActive(false);
  buy("btn_buyTradeNick");
  EXPECT_TRUE(d.shown("Canvas/Menu/TradeNick")) << "the unused card opens the panel again";
  EXPECT_FALSE(noticed("Error|Não ha Gemas suficiente"));
  EXPECT_EQ(stored().nicknameCards, 1) << "no second card";
}

TEST_F(ShopMenu, ButtonArgumentsOutsideTheirRangeBuyNothing) {
  Device& d = openShop({.cash = 1000, .money = 1000});
  // The handlers are called directly, past the buttons, to pass arguments the screen does not
  // carry: a negative price, text that is no number, and a coin pack, two numbers joined by "@",
  // with one number missing and then with either one negative.
  loja().bauAcessorios("-300");
  loja().bauEmoji("many");
  loja().bauMoedas("100");
  loja().bauMoedas("-100@5000");
  loja().bauMoedas("100@-5000");
  loja().BuyAnimNinja(-800);
  loja().BuyTradeNick(-1);
  loja().bauSkins("dourada");
  d.settle(2);
  EXPECT_EQ(stored().cash, 1000);
  EXPECT_EQ(stored().money, 1000);
  // The device's copy is checked along with the backend's, since a negative price that was
  // subtracted would raise the balance.
  EXPECT_EQ(profile().cash, 1000);
  EXPECT_TRUE(d.app().log().contains("shop button price '-300' is not a price"));
  EXPECT_TRUE(d.app().log().contains("coin pack '100' is not"));
}

TEST_F(ShopMenu, PagesUnlockWhatTheListsHold) {
  // The doubled underscore in "__5" must still be read as skin 5. The effects list "_" owns
  // nothing.
  Device& d = loggedIn({.accessories = "_7", .skins = "__5", .avatars = "_4", .emotes = "_3", .effects = "_"});
  d.click("Canvas/Menu/btn_loja");
  struct Case {
    const char* page;
    int slot;
    bool unlocked;
  };
  // Skins 0 and 1, accessories 0 and 1 and emote 0 are open although no list names them; the other
  // open slots come from the lists above.
  const Case cases[] = {
      {"skins", 0, true},       {"skins", 1, true},       {"skins", 5, true},  {"skins", 2, false},
      {"acessorios", 0, true},  {"acessorios", 1, true},  {"acessorios", 7, true}, {"acessorios", 2, false},
      {"avatars", 4, true},     {"avatars", 2, false},    {"emojis", 0, true}, {"emojis", 3, true},
      {"emojis", 1, false},     {"efeitos", 3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(usable(c.page, c.slot), c.unlocked) << c.page << " " << c.slot;
  // The skins page also stores each slot's state under its own key, as the text "true" or "false".
  EXPECT_EQ(d.app().settings().getString("skinLoja5"), "true");
  EXPECT_EQ(d.app().settings().getString("skinLoja2"), "false");
  EXPECT_EQ(d.object(std::string(kShop) + "skins/slot_2/img_cadeado")->getComponent<Image>()->sprite(), loja().icon_inativo);
  EXPECT_FALSE(d.tryClick(std::string(kShop) + "skins/slot_2")) << "a locked slot takes no press";
  EXPECT_FALSE(d.object(std::string(kShop) + "animeNinja")->getComponent<Button>()->interactable());

  // Status and anim are changed on the device's copy only, so the pages have to be refreshed by
  // the two calls below before the locks can differ.
  profile().status = "betavip";
  profile().anim = "1";
  loja().AbrirLoja();
  loja().AbrirLojaEfeitos();
  EXPECT_TRUE(usable("avatars", 2)) << "betavip sees avatar 2";
  EXPECT_TRUE(usable("efeitos", 3)) << "the ninja animation is owned through anim";
  EXPECT_TRUE(d.object(std::string(kShop) + "animeNinja")->getComponent<Button>()->interactable());
  d.click(std::string(kShop) + "animeNinja");
  EXPECT_EQ(d.app().settings().getInt("animType"), 1);
  EXPECT_TRUE(noticed("Server|Você selecionou Animação Ninja."));
}

TEST_F(ShopMenu, ADamagedListOfThousandsOfEntriesOpensThePagesAndIsWrittenBackWellFormed) {
  std::string damaged = "__x_";
  // Even rounds add a number too large for a 32-bit int followed by stray underscores, odd rounds
  // add "_3". Out of 1500 entries the only usable id is 3, repeated 750 times.
  for (int i = 0; i < 1500; ++i) damaged += i % 2 ? "_3" : "_99999999999__";
  Device& d = openShop({.money = 5000, .skins = damaged});
  EXPECT_TRUE(usable("skins", 3));
  // An id that does not fit must be dropped and not turned into a stored slot.
  EXPECT_FALSE(d.app().settings().hasKey("skinLoja99999999999"));
  buy("btn_bauComun");
  const std::string written = stored().skins;
  EXPECT_EQ(stored().money, 0);
  EXPECT_EQ(written.find("__"), std::string::npos) << written;
  EXPECT_EQ(written.find('x'), std::string::npos);
  EXPECT_EQ(written.rfind("_3", 0), 0u);
  // "_3" takes two characters and a newly drawn id at most an underscore and three digits, 2 + 4 =
  // 6. Keeping the 750 repeats would go far beyond that.
  EXPECT_LE(written.size(), 6u) << "each id once";
}

TEST_F(ShopMenu, TheOutfitChosenOnThePagesIsWornAgainAtTheNextMenuStart) {
  // Accessory slots: 2 the crown (head 2), 3 the parrot (shoulder 0), 5 the hammer (hand 1).
  Device& d = loggedIn({.accessories = "_2_3_5", .skins = "_5"});
  const auto& skins = d.app().shared<RewardTables>().skinMaterials;
  // The material is read anew on each call, so the same helper serves before and after the skin is
  // changed.
  auto bodyColour = [&] { return d.object("Character/personagem")->getComponent<Renderer>()->material().color; };
  EXPECT_EQ(bodyColour(), skins.at(0).color) << "nothing chosen yet: drawn in the default skin";
  d.click("Canvas/Menu/btn_loja");
  d.click(std::string(kShop) + "skins/slot_5");
  d.click(std::string(kShop) + "aba_acessorios");  // the page's tab
  EXPECT_FALSE(d.shown(std::string(kShop) + "skins")) << "one page at a time";
  // The three accessories belong to different places on the body, so they are worn together and
  // none replaces another.
  for (const char* slot : {"acessorios/slot_2", "acessorios/slot_3", "acessorios/slot_5"}) d.click(std::string(kShop) + slot);
  auto* outfit = d.object("Character")->getComponent<Skins>();
  EXPECT_EQ(outfit->shownMaterial(), "Pirata");
  EXPECT_EQ(bodyColour(), skins.at(5).color) << "drawn in the chosen skin's colour";
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Head), 2);
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Schould), 0);
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Hand), 1);

  d.click(std::string(kShop) + "btn_tirarItens");
  // The menu starts again from what was stored, so the character is looked up anew instead of
  // using the earlier pointer.
  d.openMenu();
  outfit = d.object("Character")->getComponent<Skins>();
  EXPECT_EQ(outfit->shownMaterial(), "Pirata");
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Head), 2) << "the head accessory cannot be taken off";
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Hand), -1);
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Schould), -1);
  // An emptied place is stored as -1, the same value Skins::shown gives when nothing is worn
  // there.
  EXPECT_EQ(d.app().settings().getInt("skinsavehand"), -1);
  EXPECT_EQ(d.app().settings().getInt("skinsaveschould"), -1);
}

TEST_F(ShopMenu, TheChestAndTheFreeSpinGoThroughTheRewardedAdvert) {
  Device& d = loggedIn({.money = 0});
  auto* chest = d.object("Canvas/Menu/Bau")->getComponent<reward_coldown>();
  // The waiting chest is set by hand, so the test does not have to sit through the countdown.
  chest->reward = 1;  // a chest waits
  // A cast to a reference throws if the provider is of another type, so the test stops here
  // instead of going on with a null pointer.
  auto& ads = dynamic_cast<LocalAdProvider&>(d.app().shared<Advertising>().provider());
  d.settle(3.5);
  EXPECT_TRUE(ads.bannerShown());
  d.click("Canvas/Menu/Bau/btn_bau");
  d.settle();
  // The count is taken before the free spin is pressed, so the one advert belongs to the chest.
  EXPECT_EQ(std::count(ads.shown().begin(), ads.shown().end(), "Rewarded_Android"), 1);
  EXPECT_EQ(chest->receive, 1) << "the chest was opened";

  // The chest's prize is cleared away first, as it may still be presented over the menu.
  d.collectPrize();
  d.click("Canvas/Menu/btn_roletaGratis");
  d.settle();
  EXPECT_TRUE(d.shown("Canvas/Canvasspin"));
  EXPECT_TRUE(d.app().findObjectOfType<SpinWheel>()->isSpinning()) << "a free spin after the profile reload";
  EXPECT_EQ(d.text("Canvas/Menu/btn_roletaGratis/countRoletatxt"), "3");
}

TEST_F(ShopMenu, ADoubleTapOnTheMenuCharacterOpensTheShopOnItsSkinsPage) {
  Device& d = loggedIn({.skins = "_5"});
  struct Case {
    const char* what;
    // Times must ascend, because the loop below waits for the difference between one press and the
    // next.
    std::vector<double> pressesAt;  ///< seconds after the first press
    bool opens;
  };
  // Two presses count as a double tap at 0.1 s apart but not at 0.5 s, so the limit lies somewhere
  // between these.
  const Case cases[] = {
      {"one press", {0.0}, false},
      {"two presses 0.5 s apart", {0.0, 0.5}, false},
      {"two presses 0.1 s apart", {0.0, 0.1}, true},
  };
  auto* tap = d.object("Canvas/Menu/btn_personagem")->getComponent<TouchButton>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The signal stays raised for a second after a double tap, so 1.5 s is enough for it to drop
    // before the next case.
    d.settle(1.5);  // the previous case's double tap has fallen again
    // Shop and page are both hidden, so a shop left open by the login or an earlier case cannot
    // pass for one opened by the taps.
    d.object("Canvas/Menu/Loja")->setActive(false);
    d.object("Canvas/Menu/Loja/skins")->setActive(false);
    // The log is emptied so that the double tap line can only come from this case.
    d.app().log().clear();
    double at = 0.0;
    for (double next : c.pressesAt) {
      d.settle(next - at);
      at = next;
      tap->pointerDown();
      tap->pointerUp();
    }
    d.settle(0.1);
    EXPECT_EQ(d.shown("Canvas/Menu/Loja"), c.opens);
    EXPECT_EQ(d.shown("Canvas/Menu/Loja/skins"), c.opens);
    EXPECT_EQ(d.app().log().contains("dei 2 click"), c.opens);
    if (c.opens) {
      EXPECT_TRUE(usable("skins", 5)) << "the pages are refreshed from the owned lists";
    }
  }
  // Closed within the second the last double tap stays raised, the shop stays closed.
  d.click(std::string(kShop) + "btn_fechar");
  // Time since the last double tap is about 0.1 + 0.2 s, still within its raised second, so a shop
  // that opened on the raised signal in every frame would be back by now.
  d.settle(0.2);
  EXPECT_FALSE(d.shown("Canvas/Menu/Loja"));
}

}  // namespace
}  // namespace tarrow::test
