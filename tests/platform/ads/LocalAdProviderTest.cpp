/*
 * Drives the local ad provider both directly and through the Advertising service, which finds the
 * placement, initialises and loads as needed and then shows. Settings decide how a show or a load
 * ends, and a failure arrives as a value in the completion. The direct tests keep the order the
 * provider demands: initialise, load, then one show per load.
 */
#include <gtest/gtest.h>

#include "platform/ads/Advertising.h"
#include "platform/ads/LocalAdProvider.h"
#include "platform/engine/App.h"

namespace tarrow::test {
namespace {

TEST(LocalAdProvider, OutcomesComeFromTheSettings) {
  Config config;
  config.set("ads.local.outcome", "skipped");
  // The key ends in the placement id that the next setting assigns, capital letter included, and
  // takes precedence over the general outcome.
  config.set("ads.local.outcome.Rewarded", "failed");
  config.set("ads.placement.rewarded", "Rewarded");
  config.set("ads.placement.interstitial", "Interstitial");
  config.set("ads.gameId", "g-1");
  App app(AppOptions{.config = config});
  auto& ads = app.shared<Advertising>();

  // Nothing was initialised or loaded by hand, and no frame is run before the results are read:
  // the service does the preparation, and the local provider completes at once.
  Completion<AdOutcome> interstitial = ads.showInterstitial();
  Completion<AdOutcome> rewarded = ads.showRewarded();
  ASSERT_TRUE(interstitial.done() && rewarded.done());
  EXPECT_EQ(interstitial.value(), AdOutcome::Skipped) << "the default outcome";
  EXPECT_EQ(rewarded.value(), AdOutcome::Failed) << "the placement's own outcome";
  // The cast holds because this App keeps the provider it started with; setProvider is not called
  // here.
  auto& local = static_cast<LocalAdProvider&>(ads.provider());
  EXPECT_EQ(local.gameId(), "g-1");
  // The rewarded show is listed although its outcome was a failure, so the list records shows, not
  // successes.
  EXPECT_EQ(local.shown(), (std::vector<std::string>{"Interstitial", "Rewarded"}));
}

TEST(LocalAdProvider, AnUnloadedPlacementFailsAndAShownOneMustBeLoadedAgain) {
  LocalAdProvider local;
  local.setOutcome("r", AdOutcome::Completed);
  // The outcome set for a placement applies once it is loaded; before that a show fails whatever
  // was set.
  EXPECT_EQ(local.show("r").value(), AdOutcome::Failed);
  EXPECT_FALSE(local.load("r").value().ok) << "not initialised yet";
  local.initialize("g", false);
  local.load("r");
  EXPECT_TRUE(local.isLoaded("r"));
  EXPECT_EQ(local.show("r").value(), AdOutcome::Completed);
  EXPECT_FALSE(local.isLoaded("r"));
  EXPECT_EQ(local.show("r").value(), AdOutcome::Failed);
}

TEST(LocalAdProvider, BannerShowsAndHides) {
  App app;
  auto& ads = app.shared<Advertising>();
  EXPECT_FALSE(ads.provider().bannerShown());
  ads.showBanner();
  EXPECT_TRUE(ads.provider().bannerShown());
  // Showing the banner was enough to initialise the provider.
  EXPECT_TRUE(ads.provider().isInitialized());
  ads.hideBanner();
  EXPECT_FALSE(ads.provider().bannerShown());
}

TEST(LocalAdProvider, UnknownOutcomeTextsAreIgnored) {
  EXPECT_EQ(parseAdOutcome("completed"), AdOutcome::Completed);
  EXPECT_EQ(parseAdOutcome("Completed"), std::nullopt);
  Config config;
  config.set("ads.local.outcome", "maybe");
  LocalAdProvider local(config);
  local.initialize("g", false);
  local.load("x");
  // "maybe" does not parse, so the outcome stays at the built-in Completed.
  EXPECT_EQ(local.show("x").value(), AdOutcome::Completed);
}

TEST(LocalAdProvider, InitialisationAndLoadFailuresAreOutcomes) {
  Config config;
  config.set("ads.local.loadError.rewarded", "no ad to show");
  App app(AppOptions{.config = config});
  auto& ads = app.shared<Advertising>();
  // The load error belongs to one placement, so the other still loads.
  EXPECT_TRUE(ads.load("interstitial").value().ok);
  AdResult failed = ads.load("rewarded").value();
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message, "no ad to show");
  EXPECT_EQ(ads.showRewarded().value(), AdOutcome::Failed) << "nothing loaded, nothing shown";

  App other;
  auto& broken = other.shared<Advertising>();
  auto local = std::make_unique<LocalAdProvider>();
  local->setInitializationError("invalid game id");
  // Taken before the move, which leaves the pointer empty. The provider then belongs to the
  // service, so the reference is good as long as the other App lives.
  LocalAdProvider& provider = *local;
  broken.setProvider(std::move(local));
  AdResult init = broken.ensureInitialized().value();
  EXPECT_FALSE(init.ok);
  EXPECT_EQ(init.message, "invalid game id");
  // With the error cleared the provider could start, so the failure that follows comes from the
  // result the service has kept.
  provider.setInitializationError("");
  EXPECT_FALSE(broken.ensureInitialized().value().ok) << "a failed initialisation is not tried again";
  EXPECT_FALSE(broken.load("interstitial").value().ok);
  EXPECT_EQ(broken.showInterstitial().value(), AdOutcome::Failed);
  EXPECT_FALSE(provider.isInitialized());
}

}  // namespace
}  // namespace tarrow::test
