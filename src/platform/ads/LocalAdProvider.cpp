/*
 * Answers each call with a completion that is already finished when returned. The path is
 * initialize, load, show: loads fail until an initialisation has succeeded, a successful load
 * marks the placement ready, and show uses that mark up. Outcomes and errors are looked up in
 * state filled by the constructor or the setters.
 */
#include "platform/ads/LocalAdProvider.h"

#include "platform/engine/Config.h"

namespace tarrow {

LocalAdProvider::LocalAdProvider(const Config& config) {
  if (auto d = parseAdOutcome(config.get("ads.local.outcome"))) defaultOutcome_ = *d;
  // Unrecognised text adds no entry, so that placement falls back to the default outcome.
  for (auto& [placement, text] : config.withPrefix("ads.local.outcome."))
    if (auto o = parseAdOutcome(text)) outcomes_[placement] = *o;
  initializationError_ = config.get("ads.local.initializationError");
  for (auto& [placement, text] : config.withPrefix("ads.local.loadError.")) loadErrors_[placement] = text;
}

namespace {
Completion<AdResult> answered(AdResult result) {
  Completion<AdResult> done;
  done.complete(std::move(result));
  return done;
}
}  // namespace

Completion<AdResult> LocalAdProvider::initialize(const std::string& gameId, bool testMode) {
  // Returns before initialized_ is touched, so a failure after an earlier success leaves the
  // provider initialised.
  if (!initializationError_.empty()) return answered(AdResult::failure("INTERNAL_ERROR", initializationError_));
  gameId_ = gameId;
  initialized_ = true;
  return answered(AdResult::success());
}

Completion<AdResult> LocalAdProvider::load(const std::string& placement) {
  if (!initialized_) return answered(AdResult::failure("NOT_INITIALIZED", "the advertising service is not initialised"));
  auto error = loadErrors_.find(placement);
  if (error != loadErrors_.end() && !error->second.empty())
    return answered(AdResult::failure("NO_FILL", error->second));
  loaded_[placement] = true;
  return answered(AdResult::success());
}

bool LocalAdProvider::isLoaded(const std::string& placement) const {
  auto it = loaded_.find(placement);
  return it != loaded_.end() && it->second;
}

Completion<AdOutcome> LocalAdProvider::show(const std::string& placement) {
  Completion<AdOutcome> done;
  // A refused showing is not recorded in shown_, whereas a loaded placement configured as Failed
  // is recorded and used up.
  if (!isLoaded(placement)) {
    done.complete(AdOutcome::Failed);
    return done;
  }
  loaded_[placement] = false;  // a placement is loaded again before its next showing
  shown_.push_back(placement);
  auto it = outcomes_.find(placement);
  done.complete(it != outcomes_.end() ? it->second : defaultOutcome_);
  return done;
}

// Banners need neither a load nor an initialisation here.
void LocalAdProvider::showBanner(const std::string& placement) {
  bannerShown_ = true;
  shown_.push_back(placement);
}

}  // namespace tarrow
