#pragma once
// Starts the device's advertising service with the game's identifier for the phone platform
// and, once it is ready, loads the three placements and shows the banner 3 s later. A failed
// start is logged and not retried. The single manager of a device is reachable through
// AdsManager::instance(app).
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class BannerAd;
class IntesrtitialAd;
class RewardedAd;

class AdsManager : public Component {
 public:
  static constexpr double kBannerDelaySeconds = 3.0;

  std::string _androidGameId, _iOsGameId;  ///< settings "ads.androidGameId", "ads.iosGameId"
  std::string _gameId;                     ///< the one in use
  Ref<IntesrtitialAd> interstitialAd;
  Ref<RewardedAd> rewardedAd;
  Ref<BannerAd> bannerAd;

  static AdsManager* instance(App& app);

  void Awake() override;
  void Start() override;

  void InitializeAds();
  void OnInitializationComplete();
  void OnInitializationFailed(const std::string& error, const std::string& message);
  void ShowInterstitialAd();
  void ShowRewardedAd();
  void ShowBannerAd();
  void showaad() { ShowBannerAd(); }
};

}  // namespace tarrow
