#pragma once
// The rewarded advert of the menu: watched to the end it opens a chest or gives a free wheel
// spin. Free spins come four at a time and are the account's: the backend takes each one and
// starts the 30-minute cool-down when the last is taken, so a restart or another device does
// not fill them again; the count shown here mirrors its answers. Paying and staff roles get
// the prize without the advert.
#include <string>

#include "economy/Ad.h"
#include "platform/ads/AdOutcome.h"
#include "profile/brindeInfo.h"

namespace tarrow {

class Animator;
class Roleta;
class Text;
class reward_coldown;
class teste;

class RewardedAd : public Ad {
 public:
  static constexpr int kFreeSpins = 4;
  static constexpr float kCooldownSeconds = 1800;

  std::string type;  ///< "bau" or "roleta": the prize of the advert being shown
  Ref<reward_coldown> rewardcoldown;
  Ref<Roleta> Roletareward;
  Ref<Text> countRoletatxt;
  int countroleta = kFreeSpins;  ///< free spins left
  Ref<Animator> animroleta;      ///< the free-spin button's animation
  float timeColdown = 0;         ///< seconds of cool-down left
  bool zerado = false;           ///< the allowance was refilled after the last cool-down

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;

  void LoadAd();
  void ShowAd();
  /// The buttons' entry point: "bau" or "roleta".
  void abrirVideo(const std::string& teste);
  /// How the advert ended; only a completed one pays.
  void OnShowComplete(const std::string& adUnitId, AdOutcome outcome);

 private:
  Routine watch();
  void pay();
  void freeSpin();
  void startCooldown();
  void showCount();
  /// The backend client the wheel reloads through; null without one (then the allowance is
  /// only counted on the device).
  tarrow::teste* backend() const;
  Routine askAllowance();
  Routine takeSpin();
  void mirror(const brindeInfo& answer);
  void spinTheWheel();
};

}  // namespace tarrow
