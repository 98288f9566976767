#pragma once
// The rewarded advert of the menu: watched to the end it opens a chest or gives a free wheel
// spin. Free spins come four at a time; showing the advert for the last one starts a
// 30-minute cool-down (counted only while the menu is open), after which there are four
// again. Paying and staff roles get the prize without the advert.
#include <string>

#include "economy/Ad.h"
#include "platform/ads/AdOutcome.h"

namespace tarrow {

class Animator;
class Roleta;
class Text;
class reward_coldown;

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
};

}  // namespace tarrow
