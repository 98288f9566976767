/*
 * Checks what one call of atualizarINFO does with a profile: it fills the header's texts, slider
 * and badge, copies flags to the device settings, colours the nickname by role, and turns each
 * hundred points of experience into a level with its gift. The fixture wires a player to widgets
 * made in code, so a test sets profile fields, calls the refresh and reads the results back.
 * Profile and settings belong to the App of the fixture, which lasts for one test, so cases looped
 * inside a test share them and must reset what they depend on.
 */
#include <gtest/gtest.h>

#include "economy/Network_BasePlayer.h"
#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

// The member order matters: app is built first because the initialisers of the other members
// create objects in it.
struct Header : ::testing::Test {
  App app;
  Network_BasePlayer* player = app.createObject("UI_Config")->addComponent<Network_BasePlayer>();
  CnCCEvents* hub = app.createObject("hub")->addComponent<CnCCEvents>();
  InfoPlayerNetwork& profile = app.shared<InfoPlayerNetwork>();

  Header() {
    GameObject* root = &player->gameObject();
    // Each pair holds the address of a player field, so the loop can store the new Text through
    // it.
    for (auto [field, name] : {std::pair{&player->TXT_Nick, "nick"}, {&player->TXT_Level, "level"},
                               {&player->TXT_Exp, "exp"}, {&player->TXT_Gemas, "gems"},
                               {&player->TXT_Coins, "coins"}, {&player->TXT_CardRoom, "cards"}})
      *field = app.createObject(name, root)->addComponent<Text>();
    player->verificado = app.createObject("badge", root)->addComponent<Image>();
    player->Slider_exp = app.createObject("slider", root)->addComponent<Slider>();
    player->eventPainel = hub;
    profile.name = "Ana";
    profile.level = 3;
  }
};

TEST_F(Header, ShowsTheProfileAndCopiesItsFlagsToTheSettings) {
  profile.money = 1200;
  profile.cash = 7;
  profile.exp = 40;
  profile.cardRoom = 2;
  profile.verificado = "sim";
  profile.guilda = "Lobos";
  profile.status = "vip";
  player->atualizarINFO();
  EXPECT_EQ(player->TXT_Nick->text(), "Ana");
  EXPECT_EQ(player->TXT_Coins->text(), "1200");
  EXPECT_EQ(player->TXT_Gemas->text(), "7");
  EXPECT_EQ(player->TXT_Exp->text(), "40/100");
  EXPECT_EQ(player->TXT_Level->text(), "3");
  EXPECT_EQ(player->TXT_CardRoom->text(), "2");
  EXPECT_FLOAT_EQ(player->Slider_exp->value(), 0.4f);
  EXPECT_EQ(hub->count, 2);
  EXPECT_TRUE(player->verificado->gameObject().activeSelf());
  auto& s = app.settings();
  EXPECT_EQ(s.getString(keys::verificado), "sim");
  EXPECT_EQ(s.getString(keys::guilda), "Lobos");
  EXPECT_EQ(s.getString(keys::status), "vip");
  EXPECT_EQ(player->TXT_Nick->color(), (Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
}

TEST_F(Header, NicknameColourByRole) {
  struct Case {
    const char* status;
    Color colour;
  };
  const Color white = Color::white();
  const Color vip{1.0f, 0.92156863f, 0.015686275f, 1.0f};
  for (const Case& c : {Case{"gm", Color::red()}, Case{"adm", Color::red()}, Case{"influencer", Color::red()},
                        Case{"betavip", vip}, Case{"vip", vip}, Case{"", white}, Case{"banido", white}}) {
    // Without this reset a red name left by "gm" would let "adm" pass even if the refresh set no
    // colour.
    player->TXT_Nick->setColor(white);
    profile.status = c.status;
    player->atualizarINFO();
    EXPECT_EQ(player->TXT_Nick->color(), c.colour) << c.status;
  }
}

TEST_F(Header, AnEmptyRoleOrGuildLeavesNoStaleCopy) {
  // The two empty fields are treated differently: the role's key is deleted, while the guild's key
  // keeps its old text.
  app.settings().setString(keys::status, "gm");
  app.settings().setString(keys::guilda, "Antiga");
  player->atualizarINFO();
  EXPECT_FALSE(app.settings().hasKey(keys::status));
  EXPECT_EQ(app.settings().getString(keys::guilda), "Antiga") << "an empty guild is not written";
  EXPECT_EQ(app.settings().getString(keys::verificado), "nao");
  EXPECT_FALSE(player->verificado->gameObject().activeSelf());
}

TEST_F(Header, ExperienceOfAHundredOrMoreLevelsUpWithTheGift) {
  struct Case {
    int level, exp;
    int expectLevel, expectExp, expectCoins, expectGems;
  };
  const Case cases[] = {
      {1, 120, 2, 20, 500, 6},          // level 2 gift: 250 x 2 coins, 3 x 2 gems
      {9, 250, 11, 50, 1750 + 1925, 20 + 22},  // two levels at once
      {99, 101, 99, 1, 0, 0},           // the top level keeps wrapping experience, no gift
  };
  for (const Case& c : cases) {
    // All four fields are set again because levels and gifts from the previous case stay in the
    // shared profile.
    profile.level = c.level;
    profile.exp = c.exp;
    profile.money = 0;
    profile.cash = 0;
    player->atualizarINFO();
    EXPECT_EQ(profile.level, c.expectLevel) << c.level << "/" << c.exp;
    EXPECT_EQ(profile.exp, c.expectExp);
    EXPECT_EQ(profile.money, c.expectCoins);
    EXPECT_EQ(profile.cash, c.expectGems);
    EXPECT_EQ(player->TXT_Level->text(), std::to_string(c.expectLevel));
  }
}

TEST_F(Header, LevelGiftTable) {
  struct Case {
    int level, coins, gems;
  };
  // The levels sit on both sides of the rate changes. Level 9 pays 250 x 9 = 2250 coins, level 10
  // drops to 175 x 10 = 1750, and gems go from 3 to 2 per level at the same point. Levels 0 and
  // 100 lie outside the table and give nothing.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 250, 3}, Case{2, 500, 6}, Case{9, 2250, 27}, Case{10, 1750, 20},
                        Case{29, 4350, 58}, Case{30, 3750, 60}, Case{49, 4900, 98}, Case{50, 3750, 100},
                        Case{99, 7425, 198}, Case{100, 0, 0}}) {
    auto gift = Network_BasePlayer::levelGift(c.level);
    EXPECT_EQ(gift.coins, c.coins) << c.level;
    EXPECT_EQ(gift.gems, c.gems) << c.level;
  }
}

}  // namespace
}  // namespace tarrow::test
