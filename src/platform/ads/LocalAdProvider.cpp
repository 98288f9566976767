#include "platform/ads/LocalAdProvider.h"

#include "platform/engine/Config.h"

namespace tarrow {

LocalAdProvider::LocalAdProvider(const Config& config) {
  if (auto d = parseAdOutcome(config.get("ads.local.outcome"))) defaultOutcome_ = *d;
  for (auto& [placement, text] : config.withPrefix("ads.local.outcome."))
    if (auto o = parseAdOutcome(text)) outcomes_[placement] = *o;
}

void LocalAdProvider::initialize(const std::string& gameId, bool testMode) {
  gameId_ = gameId;
  initialized_ = true;
}

void LocalAdProvider::load(const std::string& placement) { loaded_[placement] = true; }

bool LocalAdProvider::isLoaded(const std::string& placement) const {
  auto it = loaded_.find(placement);
  return it != loaded_.end() && it->second;
}

Completion<AdOutcome> LocalAdProvider::show(const std::string& placement) {
  Completion<AdOutcome> done;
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

void LocalAdProvider::showBanner(const std::string& placement) {
  bannerShown_ = true;
  shown_.push_back(placement);
}

}  // namespace tarrow
