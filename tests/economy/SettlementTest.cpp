// The menu player settling the stored match result when the menu opens, and the credits.
#include <gtest/gtest.h>

#include <optional>

#include "economy/EconomyKeys.h"
#include "lobby/LobbyKeys.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardTarrow.h"
#include "platform/engine/App.h"
#include "platform/ui/Text.h"
#include "profile/Conexao.h"
#include "profile/InfoPlayerNetwork.h"
#include "scenes/MenuPrefabs.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow::test {
namespace {

// Runs the menu player inside a private App and checks what it does to the profile, the settings,
// the log and the notices. For stored results, a test writes settings keys and profile values
// first; open() then builds the player and a single step makes it settle, so the keys have to be
// there before that step. The credit, gift and event tests open a menu with nothing stored and
// then call the player or the hubs directly. Saves are counted through the log: each occurrence of
// kSave is taken as one upload.
constexpr const char* kSave = "verficiar urgente isso";

/// One device with the menu player, its hubs and the notice area.
struct MenuDevice {
  // Has to stay the first member: members are initialised in declaration order, and those below
  // get their objects from app.
  App app;
  InfoPlayerNetwork& profile = app.shared<InfoPlayerNetwork>();
  EventConfig* config = app.createObject("EventConfig")->addComponent<EventConfig>();
  CnCCEvents* hub = app.createObject("CnCCEvents")->addComponent<CnCCEvents>();
  Conexao* con = app.createObject("Conexao")->addComponent<Conexao>();
  // Null until open() has run, so a test calls open() before it touches the player.
  Network_BasePlayer* player = nullptr;

  MenuDevice() {
    registerMenuPrefabs(app);
    con->content = app.createObject("Notices");
    profile.name = "Ana";
    profile.level = 5;
    profile.exp = 10;
    profile.money = 1000;
    profile.cash = 40;
    // The trophies are kept as text, which is why an unreadable value such as "abc" can occur and
    // has its own case. These starting values are the base of the expected numbers: 1000 coins and
    // a ranked win's 250 make 1250.
    profile.irqFtbYPFF4QE = "10";
  }
  /// Opens the menu: the player starts and settles what the settings hold.
  void open() {
    GameObject* header = app.createObject("UI_Config");
    player = header->addComponent<Network_BasePlayer>();
    player->TXT_Coins = app.createObject("TXT_Coins", header)->addComponent<Text>();
    player->TXT_Gemas = app.createObject("TXT_Gemas", header)->addComponent<Text>();
    // The references are set between addComponent and the step, so the player has its texts and
    // hubs when it settles.
    player->eventconfig = config;
    player->eventPainel = hub;
    player->con = con;
    app.step();
  }
  size_t saves() { return app.log().count(kSave); }
  std::vector<std::string> notices() {
    std::vector<std::string> out;
    // Destroyed pop-ups can still be found, so they are skipped; one without a title counts as an
    // empty string, so it still shows up in a comparison.
    for (auto* popup : app.findObjectsOfType<TypeMsgSystem>())
      if (!popup->gameObject().isDestroyed()) out.push_back(popup->titulo ? popup->titulo->text() : "");
    return out;
  }
};

// The fixture does not call open() itself, which leaves each test room to store its keys first.
struct MenuPlayerTest : ::testing::Test, MenuDevice {};

TEST(Settlement, EveryStoredResult) {
  struct Case {
    const char* label;
    // No value means the key is not written at all, which differs from a stored text that cannot
    // be understood.
    std::optional<std::string> result;
    bool quit, duel;
    std::string trophiesBefore;
    int levelBefore, expBefore;
    int coins, gems, level, exp;
    std::string trophies;
    size_t saves;
  };
  // A quit overrides the stored word: "win@rankead" with the quit key pays no coins and takes 3
  // trophies. From 10 that leaves 7; from 2 it would be -1 and is held at 0. A quit outside ranked
  // changes nothing and saves nothing.
  const Case cases[] = {
      {"ranked win", "win@rankead", false, false, "10", 5, 10, 1250, 40, 5, 13, "15", 1},
      {"ranked loss", "loser@rankead", false, false, "10", 5, 10, 1250, 40, 5, 12, "11", 1},
      {"ranked quit with 2 trophies", "win@rankead", true, false, "2", 5, 10, 1000, 40, 5, 10, "0", 1},
      {"ranked quit with 10 trophies", "loser@rankead", true, false, "10", 5, 10, 1000, 40, 5, 10, "7", 1},
      {"quit from a custom room", "loser@custom", true, false, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
      {"duel win", "win@custom", false, true, "10", 5, 10, 1100, 240, 5, 12, "10", 1},
      {"duel loss", "loser@custom", false, true, "10", 5, 10, 1050, 40, 5, 10, "10", 1},
      {"duel quit", "loser@custom", true, true, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
      {"custom win", "win@custom", false, false, "10", 5, 10, 1100, 40, 5, 12, "10", 1},
      {"custom loss", "loser@custom", false, false, "10", 5, 10, 1050, 40, 5, 10, "10", 1},
      // 98 + 3 passes level 5 to 6: the gift is 250 x 6 coins and 3 x 6 gems.
      {"experience 98 + 3", "win@rankead", false, false, "10", 5, 98, 1000 + 250 + 1500, 58, 6, 1, "15", 1},
      {"level 99 wraps without a gift", "win@custom", false, false, "10", 99, 99, 1100, 40, 99, 1, "10", 1},
      {"empty result", "@rankead", false, false, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
      {"garbage", "ganhou!!", false, false, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
      {"no mode", "win", false, false, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
      {"unknown mode", "win@rankead@x1", false, false, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
      {"unreadable trophies still pay coins", "win@rankead", false, false, "abc", 5, 10, 1250, 40, 5, 13, "abc", 1},
      {"nothing stored", std::nullopt, false, false, "10", 5, 10, 1000, 40, 5, 10, "10", 0},
  };
  for (const Case& c : cases) {
    MenuDevice t;  // each case on its own device, so keys and saves do not carry over
    auto& s = t.app.settings();
    if (c.result) s.setString(keys::finishGameMod, *c.result);
    if (c.quit) s.setString(keys::quit, "1");
    if (c.duel) s.setString(keys::x1, "true");
    t.profile.irqFtbYPFF4QE = c.trophiesBefore;
    t.profile.level = c.levelBefore;
    t.profile.exp = c.expBefore;
    t.open();
    EXPECT_EQ(t.profile.money, c.coins) << c.label;
    EXPECT_EQ(t.profile.cash, c.gems) << c.label;
    EXPECT_EQ(t.profile.level, c.level) << c.label;
    EXPECT_EQ(t.profile.exp, c.exp) << c.label;
    EXPECT_EQ(t.profile.irqFtbYPFF4QE, c.trophies) << c.label;
    EXPECT_EQ(t.saves(), c.saves) << c.label;
    // Holds for the unreadable results too: a key left behind would be settled again at the next
    // opening of the menu.
    EXPECT_FALSE(s.hasKey(keys::finishGameMod)) << c.label;
    // Bites in the duel cases with a stored result; in the others the condition is false from the
    // start.
    EXPECT_FALSE(s.hasKey(keys::x1) && c.duel && c.result && !c.result->empty())
        << c.label << ": the duel key pays one duel's win at most";
    // The quit key is used up even where the quit costs nothing, as in a custom room, so it cannot
    // spoil a later result.
    if (c.quit && c.result && !c.result->empty()) { EXPECT_FALSE(s.hasKey(keys::quit)) << c.label; }
  }
}

TEST(Settlement, QualificationRaceResults) {
  struct Case {
    const char* label;
    std::string finish;
    // Both are amounts to add, not new totals; trofeus carries its sign, so a loss stores -50.
    float exp, trofeus;
    std::string trophiesBefore;
    int level, expAfter;
    std::string trophies;
    int coins;  ///< a qualification pays none; a level reached pays its gift
  };
  // Experience starts at 10 and a level takes 100: 10 + 95 = 105 gives level 6 with 5 left.
  // Trophies stop at zero: 20 - 50 is stored as "0".
  const Case cases[] = {
      {"qualified", "win", 50, 50, "10", 5, 60, "60", 1000},
      {"not qualified", "loser", 25, -50, "80", 5, 35, "30", 1000},
      {"a loss never goes below no trophies", "loser", 25, -50, "20", 5, 35, "0", 1000},
      {"a level up on the way", "win", 95, 50, "10", 6, 5, "60", 1000 + 250 * 6},
      {"not a word the race writes", "ganhou", 50, 50, "10", 5, 10, "10", 1000},
  };
  for (const Case& c : cases) {
    MenuDevice t;
    auto& s = t.app.settings();
    s.setString(keys::finish, c.finish);
    s.setFloat(keys::newexp, c.exp);
    s.setFloat(keys::newtrofeu, c.trofeus);
    t.profile.irqFtbYPFF4QE = c.trophiesBefore;
    t.open();
    EXPECT_EQ(t.profile.level, c.level) << c.label;
    EXPECT_EQ(t.profile.exp, c.expAfter) << c.label;
    EXPECT_EQ(t.profile.irqFtbYPFF4QE, c.trophies) << c.label;
    EXPECT_EQ(t.profile.money, c.coins) << c.label;
    // All three keys go together, also for the word that is not recognised and pays nothing.
    for (const char* key : {keys::finish, keys::newexp, keys::newtrofeu}) EXPECT_FALSE(s.hasKey(key)) << c.label << " " << key;
  }
}

TEST(Settlement, StoredExperiencePassesItsLevelsInOneUpload) {
  struct Case {
    int levelBefore, expBefore;
    int level, exp;
    long long giftCoins;
  };
  // Sums the gifts of each level reached, both ends included. It asks levelGift itself, so this
  // test checks which levels are paid, not the amounts.
  auto gifts = [](int from, int to) {
    long long coins = 0;
    for (int l = from; l <= to; ++l) coins += Network_BasePlayer::levelGift(l).coins;
    return coins;
  };
  // From level 1, 5000 experience is 50 levels of 100, so level 51 with 0 left. From 97, 345 pays
  // for 98 and 99, and the remaining 145 wraps to 45.
  const Case cases[] = {
      {1, 5000, 51, 0, gifts(2, 51)},
      {1, 1000000, 99, 0, gifts(2, 99)},
      {1, 2000000000, 99, 0, gifts(2, 99)},
      {97, 345, 99, 45, gifts(98, 99)},  // the rest past the top level wraps
  };
  for (const Case& c : cases) {
    MenuDevice t;
    // Opened with nothing stored, so no save has been made yet and the count below belongs to
    // atualizarINFO() alone.
    t.open();
    t.profile.level = c.levelBefore;
    t.profile.exp = c.expBefore;
    t.player->atualizarINFO();  // what a login runs with the loaded profile
    EXPECT_EQ(t.profile.level, c.level) << c.expBefore;
    EXPECT_EQ(t.profile.exp, c.exp) << c.expBefore;
    EXPECT_EQ(t.profile.money, 1000 + c.giftCoins) << c.expBefore;
    EXPECT_EQ(t.saves(), 1u) << c.expBefore << ": one upload, not one per level";
  }
}

TEST_F(MenuPlayerTest, RankedQuitShowsThePenaltyNotice) {
  app.settings().setString(keys::finishGameMod, "loser@rankead");
  app.settings().setString(keys::quit, "1");
  open();
  EXPECT_EQ(notices(), std::vector<std::string>{"Você quitou."});
  EXPECT_FALSE(app.log().contains("floor setting cannot be read")) << "the configured cipher text decrypts";
}

TEST_F(MenuPlayerTest, AResultThatIsNotOneTheMatchWritesIsLoggedAndDeleted) {
  app.settings().setString(keys::finishGameMod, "ganhou!!");
  open();
  EXPECT_TRUE(app.log().contains("match result 'ganhou!!'"));
  EXPECT_FALSE(app.settings().hasKey(keys::finishGameMod));
}

TEST_F(MenuPlayerTest, HighPingNoticeShowsOnceAndTheKeyGoes) {
  app.settings().setString(keys::pingalto, "sim");
  open();
  // Comparing the whole list also catches a second pop-up, which a search for the title would let
  // through.
  EXPECT_EQ(notices(), std::vector<std::string>{"Você Foi Kikado."});
  EXPECT_FALSE(app.settings().hasKey(keys::pingalto));
}

TEST(Credits, LimitsOfASingleCredit) {
  struct Case {
    bool gems;
    int valor;
    int expect;
    bool banned;
  };
  // The sign is dropped: -50 adds 50. The largest accepted credits are 16999 coins and 6999 gems;
  // one more sets that balance to 0 and marks the profile as banned.
  for (const Case& c : {Case{false, -50, 1050, false}, Case{false, 16999, 17999, false}, Case{false, 17000, 0, true},
                        Case{false, 0, 1000, false}, Case{true, -5, 45, false}, Case{true, 6999, 7039, false},
                        Case{true, 7000, 0, true}}) {
    MenuDevice t;
    t.open();
    if (c.gems) t.player->UpdateGemasOnline(c.valor);
    else t.player->UpdateCoinsOnline(c.valor);
    EXPECT_EQ(c.gems ? t.profile.cash : t.profile.money, c.expect) << c.gems << " " << c.valor;
    EXPECT_EQ(t.profile.data, c.banned ? "banned" : "") << c.valor;
    EXPECT_EQ((c.gems ? t.player->TXT_Gemas : t.player->TXT_Coins)->text(), std::to_string(c.expect));
    // A credit of zero and a banning one are saved as well. Each case has its own device, so the
    // cool-down of one cannot swallow the save of the next.
    EXPECT_EQ(t.saves(), 1u);
  }
}

TEST_F(MenuPlayerTest, CreditsWithinASecondAreSavedOnce) {
  open();
  player->UpdateCoinsOnline(100);
  // Still inside the second that began with the first save: the gems reach the profile at once,
  // but no new save is made.
  app.runFor(0.5);
  player->UpdateGemasOnline(10);
  EXPECT_EQ(saves(), 1u);
  EXPECT_EQ(profile.money, 1100);
  EXPECT_EQ(profile.cash, 50);
  // 0.5 + 0.6 = 1.1 s since the first save, just past the cool-down.
  app.runFor(0.6);
  player->UpdateCoinsOnline(100);
  EXPECT_EQ(saves(), 2u) << "the cool-down is over";
}

TEST_F(MenuPlayerTest, HubEventsReachThePlayerUntilItIsDestroyed) {
  open();
  config->refreshBD();
  EXPECT_EQ(saves(), 1u);
  config->Coins(70);
  EXPECT_TRUE(app.log().contains("Update Moedas70"));
  EXPECT_EQ(profile.money, 1000) << "the currency notices only log";
  // Destroying the player has to end its subscriptions; otherwise a later hub event would call
  // into an object that is gone. The step lets the destruction complete before the counts are
  // read.
  app.destroy(&player->gameObject());
  app.step();
  EXPECT_EQ(config->attbd.subscriberCount(), 0u);
  EXPECT_EQ(config->updateCoins.subscriberCount(), 0u);
  EXPECT_EQ(hub->upd_room.subscriberCount(), 0u);
}

TEST_F(MenuPlayerTest, OneTimeGifts) {
  open();
  player->OpenUrlReceiveCoin();
  player->OpenUrlReceiveCoin();
  EXPECT_EQ(profile.money, 6000) << "paid once";
  EXPECT_EQ(app.settings().getInt(keys::soco), 1);
  EXPECT_EQ(app.settings().getInt(keys::receivecoinurl3), 5000);

  player->darSKin();
  player->darSKin();
  // The count covers the whole test, so the two OpenUrlReceiveCoin() calls above opened no
  // address.
  EXPECT_EQ(app.openedURLs().size(), 2u) << "the channel opens every time";
  EXPECT_EQ(app.settings().getString(keys::ganheiskin), "sim");
  // Attached after both visits and before the 5 s are over, so the component is looked up when the
  // skin is paid, not when darSKin() is called.
  player->reward = app.createObject("RewardTarrow")->addComponent<RewardTarrow>();
  app.runFor(5.1);
  EXPECT_EQ(profile.skins, "_13") << "the second legendary skin, 5 s after the first visit";
}

}  // namespace
}  // namespace tarrow::test
