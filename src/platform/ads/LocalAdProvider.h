#pragma once
// An advertising provider that runs on the device itself: every placement loads at once and
// ends with the outcome configured for it, so each path of the game's advert handling can
// be exercised. Initialisation and loads succeed unless told to fail. It records what was
// shown.
#include <map>
#include <string>
#include <vector>

#include "platform/ads/AdProvider.h"

namespace tarrow {

class Config;

class LocalAdProvider : public AdProvider {
 public:
  LocalAdProvider() = default;
  /// Outcomes from "ads.local.outcome.<placement>" ("completed", "skipped", "failed"),
  /// default from "ads.local.outcome" (else completed). "ads.local.initializationError" and
  /// "ads.local.loadError.<placement>" make those fail with that message.
  explicit LocalAdProvider(const Config& config);

  void setOutcome(const std::string& placement, AdOutcome outcome) { outcomes_[placement] = outcome; }
  void setDefaultOutcome(AdOutcome outcome) { defaultOutcome_ = outcome; }
  /// The next initialisations fail with this message (empty: they succeed).
  void setInitializationError(std::string message) { initializationError_ = std::move(message); }
  /// Loads of the placement fail with this message (empty: they succeed).
  void setLoadError(const std::string& placement, std::string message) { loadErrors_[placement] = std::move(message); }

  Completion<AdResult> initialize(const std::string& gameId, bool testMode) override;
  bool isInitialized() const override { return initialized_; }
  Completion<AdResult> load(const std::string& placement) override;
  bool isLoaded(const std::string& placement) const override;
  Completion<AdOutcome> show(const std::string& placement) override;
  void showBanner(const std::string& placement) override;
  void hideBanner() override { bannerShown_ = false; }
  bool bannerShown() const override { return bannerShown_; }

  const std::string& gameId() const { return gameId_; }
  /// Placements shown, in order (banners included).
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::map<std::string, AdOutcome> outcomes_;
  AdOutcome defaultOutcome_ = AdOutcome::Completed;
  std::map<std::string, bool> loaded_;
  std::string initializationError_;
  std::map<std::string, std::string> loadErrors_;
  std::vector<std::string> shown_;
  std::string gameId_;
  bool initialized_ = false;
  bool bannerShown_ = false;
};

}  // namespace tarrow
