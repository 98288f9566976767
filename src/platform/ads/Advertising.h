#pragma once
// The device's advertising service, reached as app.shared<Advertising>(). It forwards to a
// provider: the local one by default, configured from "ads.*"; a network's provider can be
// put in its place. Placement names and the game identifier are deployment settings.
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdProvider.h"

namespace tarrow {

class App;

class Advertising {
 public:
  explicit Advertising(App& app);

  AdProvider& provider() { return *provider_; }
  void setProvider(std::unique_ptr<AdProvider> provider) {
    provider_ = std::move(provider);
    initialization_.reset();
  }

  /// Initialises the provider once, with "ads.gameId" and "ads.testMode"; the answer is
  /// kept, so a failed initialisation is not tried again (loads and shows then fail).
  Completion<AdResult> ensureInitialized();
  /// Loads a placement (initialising first); the answer says whether it failed and why.
  Completion<AdResult> load(const std::string& placement);
  /// Placement names from "ads.placement.interstitial", ".rewarded", ".banner".
  std::string interstitialPlacement() const { return interstitial_; }
  std::string rewardedPlacement() const { return rewarded_; }
  std::string bannerPlacement() const { return banner_; }

  void showBanner();
  void hideBanner();
  /// Loads (if needed) and shows the interstitial.
  Completion<AdOutcome> showInterstitial();
  /// Loads (if needed) and shows the rewarded placement.
  Completion<AdOutcome> showRewarded();

 private:
  Completion<AdOutcome> loadAndShow(const std::string& placement);

  App& app_;
  std::unique_ptr<AdProvider> provider_;
  std::string interstitial_;
  std::string rewarded_;
  std::string banner_;
  std::optional<Completion<AdResult>> initialization_;
};

}  // namespace tarrow
