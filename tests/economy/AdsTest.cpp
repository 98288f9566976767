// The advertising of the menu: which roles see which adverts, what a rewarded advert pays,
// and the free-spin allowance with its cool-down, on the local provider.
#include <gtest/gtest.h>

#include <memory>

#include "economy/Ad.h"
#include "economy/AdsManager.h"
#include "economy/EconomyKeys.h"
#include "economy/RewardedAd.h"
#include "economy/reward_coldown.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/LocalAdProvider.h"
#include "platform/engine/App.h"
#include "profile/StoredKeys.h"

namespace tarrow::test {
namespace {

// Checks which adverts a status allows, then plays the menu's adverts on the local provider, whose
// outcome for a unit the test can choose. The status, the waiting chests, the free spins left and
// the cool-down live in the device's settings, so they outlast the menu, which can be closed and
// opened again on the same app. The tests of rewards open the menu, let it run briefly so that the
// adverts load, and then ask for a video for the chest ("bau") or the wheel ("roleta").
TEST(AdRoles, WhoSeesWhichAdvert) {
  struct Case {
    const char* status;
    bool banner, interstitial, rewarded;
  };
  // An empty status and banido see all three kinds, betavip keeps only the rewarded one, and the
  // remaining roles see none.
  const Case cases[] = {
      {"", true, true, true},          {"banido", true, true, true},      {"betavip", false, false, true},
      {"vip", false, false, false},    {"gm", false, false, false},       {"adm", false, false, false},
      {"influencer", false, false, false},
  };
  for (const auto& c : cases) {
    AdRoles roles = adRolesOf(c.status);
    EXPECT_EQ(roles.banner, c.banner) << c.status;
    EXPECT_EQ(roles.interstitial, c.interstitial) << c.status;
    EXPECT_EQ(roles.rewarded, c.rewarded) << c.status;
  }
}

/// A menu's advertising on one device: the manager, its placements and the cooldown chest
/// with one chest waiting. The wheel is left out: a free spin is seen in the counter.
struct AdsDevice {
  std::unique_ptr<App> app;
  // These pointers belong to the app's scene: they are null before openMenu and must not be used
  // between closeMenu and the next openMenu.
  AdsManager* manager = nullptr;
  RewardedAd* rewarded = nullptr;
  reward_coldown* chest = nullptr;

  explicit AdsDevice(const std::string& status, Config config = Config::defaults()) {
    app = std::make_unique<App>(AppOptions{.config = std::move(config)});
    // Written before the menu exists, so its components find the values when they start.
    app->settings().setString(keys::status, status);
    app->settings().setInt(keys::rewardbau, 1);
  }
  /// Builds the menu's advertising (again, as a menu restart does) on the device's settings.
  void openMenu() {
    auto batch = app->batch();
    GameObject* root = app->createObject("AdsManager");
    manager = root->addComponent<AdsManager>();
    manager->bannerAd = app->createObject("BannerAd", root)->addComponent<BannerAd>();
    manager->interstitialAd = app->createObject("IntesrtitialAd", root)->addComponent<IntesrtitialAd>();
    rewarded = app->createObject("RewardedAd", root)->addComponent<RewardedAd>();
    rewarded->setUnits("Rewarded_Android", "Rewarded_iOS");
    manager->rewardedAd = rewarded;
    chest = app->createObject("Bau")->addComponent<reward_coldown>();
    chest->recompensas = {{"moedas", "0", "icon_coin", 100, 100, r_type::coin}};
    rewarded->rewardcoldown = chest;
  }
  void closeMenu() {
    // Takes the banner, interstitial and rewarded objects with it as children; the chest has its
    // own root and is destroyed separately.
    app->destroy(&manager->gameObject());
    app->destroy(&chest->gameObject());
    // Lets the destruction go through, so the cool-down is stored before a test reads it from the
    // settings.
    app->step();
  }
  // The cast to a reference throws if another provider is in use, so a wrong set-up fails at once.
  LocalAdProvider& ads() { return dynamic_cast<LocalAdProvider&>(app->shared<Advertising>().provider()); }
  int rewardedShown() {
    int n = 0;
    // The list of shown adverts covers all units; only the rewarded one is counted.
    for (const auto& p : ads().shown()) n += p == rewarded->_adUnitId;
    return n;
  }
};

TEST(AdsManagerTest, StartsWithThePlatformsGameIdAndShowsTheBannerByRole) {
  for (const char* platform : {"android", "ios"}) {
    Config config = Config::defaults();
    config.set("app.platform", platform);
    AdsDevice d("", config);
    d.openMenu();
    d.app->runFor(0.1);
    EXPECT_EQ(d.ads().gameId(), platform == std::string("ios") ? "tarrow-ios" : "tarrow-android");
    EXPECT_TRUE(d.ads().bannerShown());
    EXPECT_TRUE(d.ads().isLoaded(d.rewarded->_adUnitId)) << "the rewarded advert is loaded at start";
  }
  AdsDevice beta("betavip");
  beta.openMenu();
  // Long enough to pass both the start and the later moment, 3 s on, at which a banner could
  // appear.
  beta.app->runFor(4);
  EXPECT_FALSE(beta.ads().bannerShown()) << "not at start and not 3 s later";
}

TEST(AdsManagerTest, AnUnknownProviderSettingFallsBackToTheLocalOne) {
  Config config = Config::defaults();
  config.set("ads.provider", "elsewhere");
  App app(AppOptions{.config = config});
  EXPECT_NE(dynamic_cast<LocalAdProvider*>(&app.shared<Advertising>().provider()), nullptr);
  EXPECT_TRUE(app.log().contains("advertising provider 'elsewhere' is not built in"));
}

TEST(RewardedAdTest, TheChestPrizeByRoleAndOutcome) {
  struct Case {
    const char* status;
    AdOutcome outcome;
    bool advert, opened;
  };
  // For vip and influencer no advert runs, so the chest opens even though the outcome is set to
  // Failed or Skipped. For the others only a completed advert opens it.
  const Case cases[] = {
      {"", AdOutcome::Completed, true, true},         {"betavip", AdOutcome::Completed, true, true},
      {"", AdOutcome::Skipped, true, false},          {"", AdOutcome::Failed, true, false},
      {"vip", AdOutcome::Failed, false, true},        {"influencer", AdOutcome::Skipped, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + std::to_string(static_cast<int>(c.outcome)));
    AdsDevice d(c.status);
    d.openMenu();
    d.app->runFor(0.1);
    // Has to be set before the video is asked for, since that request is what plays the advert.
    d.ads().setOutcome(d.rewarded->_adUnitId, c.outcome);
    d.rewarded->abrirVideo("bau");
    d.app->runFor(0.1);
    EXPECT_EQ(d.rewardedShown(), c.advert ? 1 : 0);
    EXPECT_EQ(d.chest->receive, c.opened ? 1 : 0);
    EXPECT_TRUE(d.ads().isLoaded(d.rewarded->_adUnitId)) << "the next advert is loaded";
  }
}

TEST(RewardedAdTest, FreeSpinsRunOutStartTheCooldownWhenTheLastAdvertStartsAndComeBackAfterIt) {
  AdsDevice d("");
  d.openMenu();
  d.app->runFor(0.1);
  EXPECT_EQ(d.rewarded->countroleta, 4);
  // Three completed adverts take the count from 4 to 1 and must not start the cool-down, which
  // belongs to the last spin.
  for (int spin = 0; spin < 3; ++spin) d.rewarded->abrirVideo("roleta");
  d.app->runFor(0.1);
  EXPECT_EQ(d.rewarded->countroleta, 1);
  EXPECT_EQ(d.app->settings().getInt(keys::roleta), 1);
  EXPECT_EQ(d.rewarded->timeColdown, 0.0f);

  // The last one is skipped: no spin, but its start began the cool-down.
  d.ads().setOutcome(d.rewarded->_adUnitId, AdOutcome::Skipped);
  d.rewarded->abrirVideo("roleta");
  d.app->runFor(0.1);
  EXPECT_EQ(d.rewarded->countroleta, 1);
  // The cool-down is 1800 s, of which only the short run above has passed.
  EXPECT_GT(d.rewarded->timeColdown, 1799.0f);
  d.ads().setOutcome(d.rewarded->_adUnitId, AdOutcome::Completed);
  d.rewarded->abrirVideo("roleta");
  d.app->runFor(0.1);
  EXPECT_EQ(d.rewarded->countroleta, 0);
  const int shown = d.rewardedShown();
  d.rewarded->abrirVideo("roleta");
  EXPECT_EQ(d.rewardedShown(), shown) << "no spins left: no advert";

  // The cool-down counts only while the menu is open.
  d.app->runFor(1000);
  d.closeMenu();
  // About 1000 of the 1800 s were used up with the menu open, and the rest is stored when it
  // closes.
  EXPECT_NEAR(d.app->settings().getFloat("timeColdownsx"), 800.0f, 5.0f) << "frame times summed in float";
  d.openMenu();
  // Leaves about 100 s, so the count must still be 0; the next 101 s pass the end and bring back
  // all 4 spins.
  d.app->runFor(700);
  EXPECT_EQ(d.rewarded->countroleta, 0);
  d.app->runFor(101);
  EXPECT_EQ(d.rewarded->countroleta, 4);
  EXPECT_EQ(d.app->settings().getInt(keys::roleta), 4);
}

// With a backend the allowance is the account's (EconomyMenuTest); a device without one only
// counts its own.
TEST(RewardedAdTest, WithoutABackendTheDeviceRefillsItsOwnAllowanceWhenNoCooldownIsPending) {
  AdsDevice d("");
  // Two spins left and no cool-down stored: opening the menu fills the count to 4. With a
  // cool-down pending, as in the test above, it stays as it was.
  d.app->settings().setInt(keys::roleta, 2);
  d.openMenu();
  d.app->runFor(0.1);
  EXPECT_EQ(d.rewarded->countroleta, 4);
}

TEST(RewardedAdTest, StaffSpinWithoutAdvertsAndTheirLastSpinStartsTheCooldown) {
  AdsDevice d("gm");
  d.openMenu();
  d.app->runFor(0.1);
  // One request more than the 4 spins allowed: the fifth must leave the count at 0, not below.
  // With no advert to start the cool-down, using the last spin has to do it.
  for (int spin = 0; spin < 5; ++spin) d.rewarded->abrirVideo("roleta");
  EXPECT_EQ(d.rewardedShown(), 0);
  EXPECT_EQ(d.rewarded->countroleta, 0);
  EXPECT_GT(d.rewarded->timeColdown, 1799.0f);
}

}  // namespace
}  // namespace tarrow::test
