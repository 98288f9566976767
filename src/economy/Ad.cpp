/*
 * Loads and shows the banner and interstitial through the shared advertising provider. Awake picks
 * the unit id that loading and showing use, so it has to run first. Loading ignores the account
 * role; the show methods read the stored status afresh and stop if adRolesOf denies the advert.
 */
#include "economy/Ad.h"

#include "platform/ads/Advertising.h"
#include "platform/engine/App.h"
#include "profile/StoredKeys.h"

namespace tarrow {

// "vip" gets no adverts, "betavip" only rewarded ones, and an unlisted or empty status all three.
AdRoles adRolesOf(const std::string& status) {
  const bool staffOrVip = status == "vip" || status == "gm" || status == "adm" || status == "influencer";
  const bool noBanner = staffOrVip || status == "betavip";
  return {.banner = !noBanner, .interstitial = !noBanner, .rewarded = !staffOrVip};
}

std::string storedStatus(App& app) { return app.settings().getString(keys::status); }

void Ad::Awake() { setUnits(_androidAdUnitId, _iOsAdUnitId); }

void Ad::setUnits(std::string android, std::string ios) {
  _androidAdUnitId = std::move(android);
  _iOsAdUnitId = std::move(ios);
  // Any platform value other than "ios" ends up with the Android unit.
  _adUnitId = app().config().get("app.platform", "android") == "ios" ? _iOsAdUnitId : _androidAdUnitId;
}

AdProvider& Ad::provider() { return app().shared<Advertising>().provider(); }

void BannerAd::Start() {
  app().log().infof("banner position {}", _bannerPosition);
  LoadBanner();
}

void BannerAd::LoadBanner() {
  // Loading a banner ends by showing it.
  provider().load(_adUnitId);
  if (!provider().isLoaded(_adUnitId)) {
    app().log().errorf("Banner Error: {} did not load", _adUnitId);
    return;
  }
  ShowBannerAd();
}

void BannerAd::ShowBannerAd() {
  if (!adRolesOf(storedStatus(app())).banner) return;
  provider().showBanner(_adUnitId);
}

void BannerAd::HideBannerAd() { provider().hideBanner(); }

void IntesrtitialAd::LoadAd() {
  app().log().infof("Loading Ad: {}", _adUnitId);
  provider().load(_adUnitId);
}

void IntesrtitialAd::ShowAd() {
  if (!adRolesOf(storedStatus(app())).interstitial) return;
  app().log().infof("Showing Ad: {}", _adUnitId);
  // Covers a show request that comes before a load has succeeded.
  if (!provider().isLoaded(_adUnitId)) provider().load(_adUnitId);
  auto shown = provider().show(_adUnitId);
  // Only an outcome already settled when show returns is examined.
  if (shown.done() && shown.value() == AdOutcome::Failed) app().log().errorf("Error showing Ad Unit {}", _adUnitId);
  // Prepares the next interstitial, so a later ShowAd can find it loaded.
  LoadAd();
}

}  // namespace tarrow
