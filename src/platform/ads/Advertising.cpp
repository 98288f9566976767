/*
 * Puts one provider behind the load, show and banner calls and initialises it on first use. The
 * completion kept in initialization_ is both the answer and the mark that initialisation was
 * begun, so later calls reuse it until setProvider clears it.
 */
#include "platform/ads/Advertising.h"

#include "platform/ads/LocalAdProvider.h"
#include "platform/engine/App.h"

namespace tarrow {

namespace {
/// The provider named by "ads.provider"; the local one by default and for an unknown name.
std::unique_ptr<AdProvider> providerFor(App& app) {
  const std::string name = app.config().get("ads.provider", "local");
  // An unknown name is logged but not fatal, so construction always ends with a provider.
  if (name != "local") app.log().errorf("advertising provider '{}' is not built in; using the local one", name);
  return std::make_unique<LocalAdProvider>(app.config());
}
}  // namespace

Advertising::Advertising(App& app)
    : app_(app),
      provider_(providerFor(app)),
      interstitial_(app.config().get("ads.placement.interstitial", "interstitial")),
      rewarded_(app.config().get("ads.placement.rewarded", "rewarded")),
      banner_(app.config().get("ads.placement.banner", "banner")) {}

Completion<AdResult> Advertising::ensureInitialized() {
  if (!initialization_) {
    const auto& config = app_.config();
    // Only the exact text "true" turns test mode on.
    initialization_ = provider_->initialize(config.get("ads.gameId"), config.get("ads.testMode") == "true");
  }
  return *initialization_;
}

Completion<AdResult> Advertising::load(const std::string& placement) {
  ensureInitialized();
  return provider_->load(placement);
}

void Advertising::showBanner() {
  ensureInitialized();
  provider_->showBanner(banner_);
}

// Unlike showing, hiding does not trigger initialisation.
void Advertising::hideBanner() { provider_->hideBanner(); }

Completion<AdOutcome> Advertising::showInterstitial() { return loadAndShow(interstitial_); }

Completion<AdOutcome> Advertising::showRewarded() { return loadAndShow(rewarded_); }

Completion<AdOutcome> Advertising::loadAndShow(const std::string& placement) {
  if (!provider_->isLoaded(placement)) load(placement);
  return provider_->show(placement);
}

}  // namespace tarrow
