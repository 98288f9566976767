/*
 * Brings up advertising in a fixed order: Awake reads the game ids, Start registers the manager
 * and initialises the provider, and success loads the placements and schedules the banner.
 * Placement references may be unset and are then skipped.
 */
#include "economy/AdsManager.h"

#include "economy/Ad.h"
#include "economy/RewardedAd.h"
#include "platform/ads/Advertising.h"
#include "platform/engine/App.h"

namespace tarrow {

namespace {
/// The device's single manager, kept on the App.
struct AdsManagerInstance {
  Ref<AdsManager> manager;
};
}  // namespace

// Gives nullptr until a manager's Start has run; a later manager's Start replaces the earlier one.
AdsManager* AdsManager::instance(App& app) { return app.shared<AdsManagerInstance>().manager.get(); }

void AdsManager::Awake() {
  const auto& config = app().config();
  // A missing platform id falls back to "ads.gameId", so one shared setting can serve both
  // platforms.
  _androidGameId = config.get("ads.androidGameId", config.get("ads.gameId"));
  _iOsGameId = config.get("ads.iosGameId", config.get("ads.gameId"));
}

void AdsManager::Start() {
  app().shared<AdsManagerInstance>().manager = this;
  InitializeAds();
}

void AdsManager::InitializeAds() {
  _gameId = app().config().get("app.platform", "android") == "ios" ? _iOsGameId : _androidGameId;
  AdProvider& provider = app().shared<Advertising>().provider();
  provider.initialize(_gameId, false);
  // The provider is asked right after initialize returns, so the outcome is decided here and not
  // in a later callback.
  if (provider.isInitialized()) OnInitializationComplete();
  else OnInitializationFailed("INITIALIZE_FAILED", "the advertising service did not start with game id '" + _gameId + "'");
}

void AdsManager::OnInitializationComplete() {
  app().log().info("advertising initialisation complete");
  // LoadBanner uses the unit id chosen in the banner's Awake, and already shows the banner if the
  // load succeeded; the delayed showaad requests it again.
  if (auto* banner = bannerAd.get()) banner->LoadBanner();
  if (auto* rewarded = rewardedAd.get()) rewarded->LoadAd();
  if (auto* interstitial = interstitialAd.get()) interstitial->LoadAd();
  invoke("showaad", kBannerDelaySeconds, [this] { showaad(); });
}

void AdsManager::OnInitializationFailed(const std::string& error, const std::string& message) {
  app().log().errorf("advertising initialisation failed: {} - {}", error, message);
}

void AdsManager::ShowInterstitialAd() {
  if (auto* interstitial = interstitialAd.get()) interstitial->ShowAd();
}

void AdsManager::ShowRewardedAd() {
  if (auto* rewarded = rewardedAd.get()) rewarded->ShowAd();
}

void AdsManager::ShowBannerAd() {
  if (auto* banner = bannerAd.get()) banner->ShowBannerAd();
}

}  // namespace tarrow
