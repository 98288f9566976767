/*
 * Pays the menu's two advert prizes, a chest and a free wheel spin, and keeps the count of free
 * spins and the cool-down between refills. A button press enters at abrirVideo, which remembers
 * the prize in `type`; the advert's outcome comes back through OnShowComplete, and pay reads
 * `type` to choose the prize. With a backend, mirror overwrites the count and the cool-down from
 * its answers. Without one, the count is lowered here and Update refills it.
 */
#include "economy/RewardedAd.h"

#include "economy/EconomyKeys.h"
#include "economy/Roleta.h"
#include "economy/reward_coldown.h"
#include "platform/ads/AdProvider.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/ui/Text.h"
#include "profile/teste.h"

namespace tarrow {

namespace {
constexpr const char* kCooldownKey = "timeColdownsx";
}

void RewardedAd::Start() {
  auto& settings = app().settings();
  // A missing key means the device has never stored a count, so it starts with four; a stored 0
  // stays 0.
  countroleta = settings.hasKey(keys::roleta) ? settings.getInt(keys::roleta) : kFreeSpins;
  timeColdown = settings.getFloat(kCooldownKey);
  showCount();
  if (backend()) {
    zerado = true;  // the account's allowance comes from the backend, not from the device
    startRoutine(askAllowance());
  }
}

tarrow::teste* RewardedAd::backend() const {
  auto* wheel = Roletareward.get();
  return wheel ? wheel->teste.get() : nullptr;
}

Routine RewardedAd::askAllowance() {
  auto answer = co_await backend()->Brinde("");
  // No answer leaves the count and cool-down read from the device in place.
  if (answer) mirror(*answer);
}

void RewardedAd::mirror(const brindeInfo& answer) {
  countroleta = answer.roleta;
  timeColdown = static_cast<float>(answer.espera);
  zerado = true;
  app().settings().setInt(keys::roleta, countroleta);
  showCount();
}

void RewardedAd::Update() {
  if (timeColdown > 0) {
    // The last step can end just below zero, which counts as finished. `zerado` then lets the
    // refill run once instead of on every frame.
    timeColdown -= static_cast<float>(app().deltaTime());
  } else if (!zerado) {
    zerado = true;
    if (backend()) {
      startRoutine(askAllowance());  // the cool-down is over: the account's spins are full again
      return;
    }
    countroleta = kFreeSpins;
    app().settings().setInt(keys::roleta, countroleta);
    showCount();
  }
}

void RewardedAd::FixedUpdate() {
  if (auto* anim = animroleta.get()) anim->setEnabled(countroleta > 0);
}

void RewardedAd::OnDisable() {
  // What is stored is the seconds left, not an end time: 600 seconds stored here are 600 again
  // when Start reads them.
  app().settings().setFloat(kCooldownKey, timeColdown);
  app().log().infof("salve{}", app().settings().getFloat(kCooldownKey));
}

void RewardedAd::LoadAd() {
  app().log().infof("Loading Ad: {}", _adUnitId);
  provider().load(_adUnitId);
  if (!provider().isLoaded(_adUnitId)) app().log().errorf("Error loading Ad Unit: {}", _adUnitId);
}

void RewardedAd::ShowAd() {
  if (!provider().isLoaded(_adUnitId)) LoadAd();
  startRoutine(watch());
}

Routine RewardedAd::watch() {
  // Copied before the wait, so the outcome carries the id the advert was shown under.
  // OnShowComplete ignores it if `_adUnitId` has changed meanwhile.
  const std::string unit = _adUnitId;
  AdOutcome outcome = co_await provider().show(unit);
  OnShowComplete(unit, outcome);
}

void RewardedAd::abrirVideo(const std::string& teste) {
  const std::string status = storedStatus(app());
  if (!adRolesOf(status).rewarded) {
    type = teste;
    if (teste == "bau") {
      if (auto* chest = rewardcoldown.get()) chest->claim_reward();
    } else if (teste == "roleta" && countroleta > 0) {
      freeSpin();
      // When the device counts, freeSpin has already lowered the number here, so a count of 1
      // arrives as 0 and starts the cool-down.
      if (countroleta == 0) startCooldown();
    }
    app().log().infof("sou {}", status);
    return;
  }
  // Other prizes have no allowance to check. `type` must be set before the advert starts, because
  // pay reads it only afterwards.
  if (teste != "roleta") {
    type = teste;
    ShowAd();
    return;
  }
  if (countroleta <= 0) return;
  type = teste;
  // The last free spin starts the cool-down as soon as its advert starts, watched or not.
  if (countroleta == 1) startCooldown();
  ShowAd();
}

void RewardedAd::OnShowComplete(const std::string& adUnitId, AdOutcome outcome) {
  if (adUnitId != _adUnitId) return;
  if (outcome == AdOutcome::Completed) {
    pay();
    LoadAd();
    return;
  }
  if (outcome == AdOutcome::Failed) app().log().errorf("Error showing Ad Unit {}: the advert failed", adUnitId);
  else app().log().infof("advert {} skipped; nothing granted", adUnitId);
  LoadAd();
}

void RewardedAd::pay() {
  if (type == "bau") {
    if (auto* chest = rewardcoldown.get()) chest->claim_reward();
  } else if (type == "roleta") {
    freeSpin();
  }
}

void RewardedAd::freeSpin() {
  if (backend()) {
    startRoutine(takeSpin());
    return;
  }
  spinTheWheel();
  countroleta -= 1;
  app().settings().setInt(keys::roleta, countroleta);
  showCount();
}

Routine RewardedAd::takeSpin() {
  // The spin turns only once the account has given it up, so no device can spend it twice.
  auto answer = co_await backend()->Brinde("roleta");
  // Without an answer nothing is spent and the wheel stays still.
  if (!answer) co_return;
  // Mirrored even when the spin is refused, so an outdated count on the screen corrects itself.
  mirror(*answer);
  if (answer->granted()) spinTheWheel();
  else app().log().info("the account has no free spin left");
}

void RewardedAd::spinTheWheel() {
  if (auto* wheel = Roletareward.get()) {
    if (auto* screen = wheel->Canvasspin.get()) screen->setActive(true);
    wheel->Spin();
  }
}

void RewardedAd::startCooldown() {
  timeColdown = kCooldownSeconds;
  showCount();
  // Arms the refill in Update, which waits for the seconds set above to run out.
  zerado = false;
}

void RewardedAd::showCount() {
  if (auto* t = countRoletatxt.get()) t->setText(std::to_string(countroleta));
}

}  // namespace tarrow
