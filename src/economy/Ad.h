#pragma once
// The advert placements of the menu on top of the device's advertising service: the banner,
// the interstitial and (in RewardedAd.h) the rewarded advert. Each placement has its unit
// identifiers for both phone platforms and uses the one of the device. Which accounts see
// which adverts is decided by their role.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class AdProvider;

/// Which adverts an account role sees. Paying and staff roles see no banner and no
/// interstitial; "betavip" still watches rewarded adverts for their prizes.
struct AdRoles {
  bool banner = true;
  bool interstitial = true;
  bool rewarded = true;
};
AdRoles adRolesOf(const std::string& status);
/// The stored copy of the account role ("status").
std::string storedStatus(App& app);

class Ad : public Component {
 public:
  std::string _androidAdUnitId = "Interstitial_Android";
  std::string _iOsAdUnitId = "Interstitial_iOS";
  std::string _adUnitId;  ///< the one in use, chosen when the placement is created

  void Awake() override;
  /// Sets both unit identifiers and takes the one of the device's platform ("app.platform").
  void setUnits(std::string android, std::string ios);

 protected:
  AdProvider& provider();
};

class BannerAd : public Ad {
 public:
  std::string _bannerPosition = "top-center";

  void Start() override;
  void LoadBanner();
  /// Skipped for roles that see no banner.
  void ShowBannerAd();
  void HideBannerAd();
};

class IntesrtitialAd : public Ad {
 public:
  void LoadAd();
  /// Skipped for roles that see no interstitial.
  void ShowAd();
};

}  // namespace tarrow
