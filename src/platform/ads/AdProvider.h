#pragma once
// What an advertising network offers the game: initialisation with the game's identifier,
// interstitial and rewarded placements that are loaded and then shown with a completion
// state, and a banner that is shown and hidden. Initialisation and loading answer with a
// result, so their failures reach the game as outcomes.
#include <string>

#include "platform/ads/AdOutcome.h"
#include "platform/engine/Routine.h"

namespace tarrow {

class AdProvider {
 public:
  virtual ~AdProvider() = default;

  virtual Completion<AdResult> initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isInitialized() const = 0;

  virtual Completion<AdResult> load(const std::string& placement) = 0;
  virtual bool isLoaded(const std::string& placement) const = 0;
  /// Shows a loaded interstitial or rewarded placement; an unloaded one ends Failed.
  virtual Completion<AdOutcome> show(const std::string& placement) = 0;

  virtual void showBanner(const std::string& placement) = 0;
  virtual void hideBanner() = 0;
  virtual bool bannerShown() const = 0;
};

}  // namespace tarrow
