// Prizes granted through the reward presentation, the cooldown chest's draw and cycle, and the
// level-up panel.
#include <gtest/gtest.h>

#include "economy/EconomyKeys.h"
#include "economy/LevelUp.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardTables.h"
#include "economy/RewardTarrow.h"
#include "economy/reward_coldown.h"
#include "economy/rewardCod.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"
#include "ui/EventConfig.h"

namespace tarrow::test {
namespace {

/// Counts the requests to save the profile.
struct SaveCounter : Component {
  int saves = 0;
  void count() { ++saves; }
};

// A plain struct and not a fixture, so that a loop can build a fresh device for each case;
// Presentation adds the same set-up to TEST_F. The amounts and lists seeded below are the starting
// point of the expected values, so changing one shifts the results in both case tables.
struct PresentationDevice {
  App app;
  InfoPlayerNetwork& profile = app.shared<InfoPlayerNetwork>();
  EventConfig* hub = app.createObject("EventConfig")->addComponent<EventConfig>();
  RewardTarrow* present = nullptr;
  SaveCounter* counter = app.createObject("counter")->addComponent<SaveCounter>();

  PresentationDevice() {
    GameObject* panel = app.createObject("RewardTarrow");
    // The panel starts hidden, so that a later check for an active panel shows that Refresh opened
    // it.
    panel->setActive(false);
    present = panel->addComponent<RewardTarrow>();
    present->canvas = panel->addComponent<CanvasGroup>();
    present->amount = app.createObject("amount", panel)->addComponent<Text>();
    present->tittle = app.createObject("tittle", panel)->addComponent<Text>();
    present->icon = app.createObject("icon", panel)->addComponent<Image>();
    present->btn_receber = app.createObject("btn_receber", panel)->addComponent<Button>();
    present->eventConfig = hub;
    // A grant asks for a save by raising attbd on the hub, so counting its calls counts the save
    // requests.
    hub->attbd.subscribe(counter, &SaveCounter::count);
    profile.money = 100;
    profile.cash = 10;
    profile.exp = 5;
    profile.cardRoom = 1;
    // Owned items are ids each preceded by an underscore. The seeds cover a filled list, a bare
    // "_" and an empty text, because an append treats them differently.
    profile.skins = "_3_7";
    profile.acessorios = "_";
    profile.emoji = "";
    profile.efeitos = "_2";
  }
};

struct Presentation : ::testing::Test, PresentationDevice {};

TEST(RewardGrant, EveryPrizeTypeIntoTheProfile) {
  struct Case {
    const char* label;
    std::string amount;
    r_type type;
    std::string id;  ///< empty: the short form
    std::function<bool(const InfoPlayerNetwork&)> granted;
    int saves;
  };
  // Amounts add to the seeds, as in 100 + 300 = 400 coins. An id joins its list: "_3_7" becomes
  // "_3_7_12", a bare "_" becomes "_2" without a second underscore, and an empty emote list starts
  // with "0". An item already owned leaves the list alone but still asks for a save, while a zero
  // or unreadable amount asks for none. For diversos the id picks the effect: 0 adds room cards,
  // 11 adds effect 0, 9 adds effect 2.
  const Case cases[] = {
      {"coins", "300", r_type::coin, "", [](auto& p) { return p.money == 400; }, 1},
      {"gems", "25", r_type::cristal, "", [](auto& p) { return p.cash == 35; }, 1},
      {"experience", "40", r_type::exp, "", [](auto& p) { return p.exp == 45; }, 1},
      {"zero coins", "0", r_type::coin, "", [](auto& p) { return p.money == 100; }, 0},
      {"amount not a number", "muito", r_type::coin, "", [](auto& p) { return p.money == 100; }, 0},
      {"new skin", "0", r_type::skin, "12", [](auto& p) { return p.skins == "_3_7_12"; }, 1},
      {"skin already owned", "", r_type::skin, "7", [](auto& p) { return p.skins == "_3_7"; }, 1},
      {"owned means a whole element", "", r_type::skin, "1", [](auto& p) { return p.skins == "_3_7_1"; }, 1},
      {"accessory into an empty list", "", r_type::acessorios, "2", [](auto& p) { return p.acessorios == "_2"; }, 1},
      {"first emote", "", r_type::emoji, "4", [](auto& p) { return p.emoji == "0_4"; }, 1},
      {"avatar is shown only", "", r_type::avatar, "3", [](auto& p) { return p.avatars.empty(); }, 0},
      {"room cards", "3", r_type::diversos, "0", [](auto& p) { return p.cardRoom == 4; }, 1},
      {"fire punch effect", "", r_type::diversos, "11", [](auto& p) { return p.efeitos == "_2_0"; }, 1},
      {"wave effect owned", "", r_type::diversos, "9", [](auto& p) { return p.efeitos == "_2"; }, 1},
      {"unknown miscellaneous id", "1", r_type::diversos, "5", [](auto& p) { return p.cardRoom == 1; }, 0},
      {"id that is not a number", "", r_type::skin, "sete", [](auto& p) { return p.skins == "_3_7"; }, 0},
  };
  for (const Case& c : cases) {
    PresentationDevice t;  // each case on a fresh profile
    // Currencies take the short call; items also pass their id and a picture name.
    if (c.id.empty()) t.present->Refresh(c.amount, c.type, true);
    else t.present->Refresh(c.amount, c.type, true, c.id, "pic");
    EXPECT_TRUE(c.granted(t.profile)) << c.label;
    EXPECT_EQ(t.counter->saves, c.saves) << c.label;
  }
}

TEST_F(Presentation, ShowsThePrizeAndFreesTheReceiveButtonAfterTwoSeconds) {
  present->Refresh("0", r_type::skin, true, "12", "skin_12");
  EXPECT_TRUE(present->gameObject().activeSelf());
  EXPECT_EQ(present->tittle->text(), "Skin");
  EXPECT_EQ(present->amount->text(), "") << "items show no number";
  EXPECT_EQ(present->icon->sprite(), "skin_12");
  EXPECT_FALSE(present->btn_receber->interactable());
  // A little over the two seconds, so that the button's delay has run out whatever the length of a
  // frame.
  app.runFor(2.1);
  EXPECT_TRUE(present->btn_receber->interactable());

  // This prize brings no picture name, so the presenter's own room card icon is shown. Its number
  // appears because room cards are counted.
  present->Refresh("3", r_type::diversos, true, "0", "");
  EXPECT_EQ(present->tittle->text(), "Card Sala");
  EXPECT_EQ(present->amount->text(), "3");
  EXPECT_EQ(present->icon->sprite(), present->icon_roomCustom);

  // The latest Refresh carried id 0, and the name stored is that of material 0, not of skin 12
  // shown before it.
  present->EquiparPersonagem();
  EXPECT_EQ(app.settings().getString(keys::skin), app.shared<RewardTables>().skinMaterials.at(0).name);
}

TEST(RewardCodePrizes, EveryPrizeNumber) {
  struct Case {
    int prize;
    // The settings are passed as well, because the effect prizes also write preferences there.
    std::function<bool(const InfoPlayerNetwork&, SettingsStore&)> granted;
  };
  // Starting from 10 gems, prize 0 adds 550, 4 adds 250, 12 adds 1800, and 2 adds 5000 along with
  // the vip role. Prize 6 takes room cards from 1 to 6. Prize 9 grants effect 2, which the seed
  // "_2" already holds, so its list stays the same and the settings show that it was applied.
  // Number 14 has no prize and leaves both balances alone.
  const Case cases[] = {
      {0, [](auto& p, auto&) { return p.cash == 560; }},
      {1, [](auto& p, auto&) { return p.status == "vip" && p.cash == 10; }},
      {2, [](auto& p, auto&) { return p.status == "vip" && p.cash == 5010; }},
      {3, [](auto& p, auto&) { return p.skins == "_3_7_14"; }},  // the first unique skin
      {4, [](auto& p, auto&) { return p.cash == 260; }},
      {5, [](auto& p, auto&) { return p.avatars == "_1_3"; }},
      {6, [](auto& p, auto&) { return p.cardRoom == 6; }},
      {7, [](auto& p, auto&) { return p.anim == "1"; }},
      {8, [](auto& p, auto&) { return p.acessorios == "_2"; }},
      {9, [](auto& p, auto& s) { return p.efeitos == "_2" && s.getString(keys::tchauzin) == "0" && s.hasKey(keys::Anim_Emoji); }},
      {10, [](auto& p, auto& s) { return p.efeitos == "_2_1" && s.getInt(keys::Anim_Emoji) == 1; }},
      {11, [](auto& p, auto& s) { return p.efeitos == "_2_0" && s.getString(keys::effecthand) == "1"; }},
      {12, [](auto& p, auto&) { return p.cash == 1810; }},
      {13, [](auto& p, auto&) { return p.money == 5100; }},
      {14, [](auto& p, auto&) { return p.cash == 10 && p.money == 100; }},
  };
  for (const Case& c : cases) {
    PresentationDevice t;
    // Refresh stores no avatar itself, so the "_1_3" expected for prize 5 comes from grant.
    t.profile.avatars = "_1";
    auto* codes = t.app.createObject("RewardCod")->addComponent<rewardCod>();
    codes->reward = t.present;
    codes->grant(c.prize);
    EXPECT_TRUE(c.granted(t.profile, t.app.settings())) << "prize " << c.prize;
  }
  PresentationDevice t;
  // Skins are compared by whole element, avatars by searching the text: the 3 inside "_13" counts
  // as avatar 3 being owned.
  t.profile.avatars = "_13";
  t.app.createObject("RewardCod")->addComponent<rewardCod>()->grant(5);
  EXPECT_EQ(t.profile.avatars, "_13") << "the avatar test reads the text, so 13 hides avatar 3";
}

// The component's Start has not run when the constructor ends; it runs on the first app.step, so a
// test can still prepare settings or prizes before it.
struct Chest : ::testing::Test {
  App app;
  reward_coldown* chest = app.createObject("Bau")->addComponent<reward_coldown>();

  Chest() {
    chest->timetxt = app.createObject("timetxt", &chest->gameObject())->addComponent<Text>();
    chest->countReward = app.createObject("countReward", &chest->gameObject())->addComponent<Text>();
  }

  // Replaces the loaded prizes with coin prizes named after their chance, such as "p60". Each pays
  // 1 coin, which a claim test can read from the balance.
  void table(std::initializer_list<int> chances) {
    chest->recompensas.clear();
    for (int c : chances) chest->recompensas.push_back({"p" + std::to_string(c), "0", "", 1, float(c), r_type::coin});
  }
  // Passes a fixed roll to pick in place of a random one and returns the winning position in
  // recompensas, in table order.
  int draw(int r) {
    std::vector<int> v;
    for (auto& p : chest->recompensas) v.push_back(int(p.chance));
    return chest->pick(v, true, r);
  }
};

TEST_F(Chest, ChancesActAsCumulativeThresholds) {
  table({60, 10, 100, 30});
  struct Case {
    int r, index;
  };
  // The prize with the smallest chance that is not below the roll wins. For a roll of 11 the limit
  // 10 is too low and 30 is the next, so position 3 wins; a roll equal to a limit still belongs to
  // it. The real odds are therefore the gaps between the sorted limits, not the chances
  // themselves.
  for (Case c : {Case{0, 1}, Case{10, 1}, Case{11, 3}, Case{30, 3}, Case{31, 0}, Case{60, 0}, Case{61, 2}, Case{99, 2}})
    EXPECT_EQ(draw(c.r), c.index) << "r = " << c.r;

  table({20, 90, 50});
  for (int r : {91, 95, 99}) EXPECT_EQ(draw(r), 0) << "past the largest chance the first prize wins: r = " << r;

  table({40, 100, 40});
  EXPECT_EQ(draw(5), 2) << "of two equal chances only the later can win";
}

TEST_F(Chest, CycleOfChestsReadyAfter180TimesN) {
  app.step();  // Start: no stored state, a fresh cycle
  EXPECT_NEAR(chest->time, 180.0f, 0.1f);
  // Stops just short of the first limit so that the next 0.2 s crosses it, which pins the moment
  // the chest becomes ready.
  app.runFor(179.9);
  EXPECT_EQ(chest->reward, 0);
  app.runFor(0.2);
  EXPECT_EQ(chest->reward, 1);
  EXPECT_EQ(chest->timetxt->text(), "180s");
  EXPECT_EQ(chest->countReward->text(), "1");
  EXPECT_NEAR(chest->time, 180.0f, 0.2f) << "the n-th wait is 180 x (n - 1) s after the first";
  app.runFor(180);
  EXPECT_EQ(chest->reward, 2);
  // The third wait lasts 360 s. The clock now stands at about 719 s, just before the third chest
  // at 720 s.
  app.runFor(359);
  EXPECT_EQ(chest->reward, 2);
  // One second completes the third wait and 541 s cover the fourth, which lasts 540 s, so both
  // chests are gained in this run.
  app.runFor(1 + 541);
  EXPECT_EQ(chest->reward, 4) << "ready at 180, 360, 720 and 1260 s";
  EXPECT_EQ(chest->timetxt->text(), "") << "no countdown once the stage is full";
  app.runFor(3600);
  EXPECT_EQ(chest->reward, 4) << "no more than four wait";
}

TEST_F(Chest, OpeningDrawsAPrizeAndOpeningPastTheEarnedOnesStartsANewCycle) {
  table({100});
  auto& s = app.settings();
  // The stored state must be written before the first step, because Start reads it: two chests
  // earned, one opened, 42 s left on the countdown.
  s.setInt(keys::rewardbau, 2);
  s.setInt(keys::receivebau, 1);
  s.setFloat(keys::timebau, 42.0f);
  GameObject* panel = app.createObject("RewardTarrow");
  chest->Reward = panel->addComponent<RewardTarrow>();
  app.step();
  EXPECT_EQ(chest->reward, 2);
  EXPECT_NEAR(chest->time, 42.0f, 0.1f);

  // One of the two earned chests is still closed, so this call opens it and raises receive to 2.
  chest->claim_reward();
  EXPECT_EQ(app.shared<InfoPlayerNetwork>().money, 1) << "the only prize";
  EXPECT_EQ(chest->receive, 2);
  EXPECT_EQ(s.getInt(keys::receivebau), 2);

  // Written by hand so that its removal by the new cycle can be seen.
  s.setString(keys::limitbau, "x");
  chest->claim_reward();  // reward 2, receive 2: nothing left to open
  EXPECT_EQ(app.shared<InfoPlayerNetwork>().money, 1) << "nothing granted";
  EXPECT_EQ(chest->reward, 0);
  EXPECT_EQ(chest->receive, 0);
  EXPECT_FLOAT_EQ(chest->time, 180.0f);
  for (const char* key : {keys::receivebau, keys::rewardbau, keys::limitbau})
    EXPECT_FALSE(s.hasKey(key)) << key;
  // Unlike the three keys above, the countdown is not deleted but stored again with the full first
  // wait.
  EXPECT_FLOAT_EQ(s.getFloat(keys::timebau), 180.0f);

  chest->gameObject().setActive(false);
  EXPECT_EQ(s.getInt(keys::rewardbau), 0) << "stored when the menu hides it";
}

TEST(LevelUpPanel, ShowsTheGiftOfTheLevelReached) {
  App app;
  auto& p = app.shared<InfoPlayerNetwork>();
  p.level = 5;
  p.exp = 98;
  auto* player = app.createObject("player")->addComponent<Network_BasePlayer>();
  GameObject* panel = app.createObject("LevelUp");
  panel->setActive(false);
  auto* level = panel->addComponent<LevelUp>();
  level->panel = panel;
  level->txt_level = app.createObject("l", panel)->addComponent<Text>();
  level->txt_gold = app.createObject("g", panel)->addComponent<Text>();
  level->txt_gema = app.createObject("e", panel)->addComponent<Text>();
  player->levelUp = level;
  // 98 + 3 = 101 passes the hundred, so level 5 becomes 6 and the panel shows 250 x 6 = 1500 coins
  // and 3 x 6 = 18 gems.
  player->UpdateExp(3);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(level->txt_level->text(), "6");
  EXPECT_EQ(level->txt_gold->text(), "1500");
  EXPECT_EQ(level->txt_gema->text(), "18");
}

}  // namespace
}  // namespace tarrow::test
