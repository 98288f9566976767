// The advertising of the menu: the manager that starts the service, the banner, the
// interstitial and the rewarded advert behind the cooldown chest and the free wheel spins.
#include "economy/Ad.h"
#include "economy/AdsManager.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardedAd.h"
#include "economy/reward_coldown.h"
#include "platform/engine/Animator.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"

namespace tarrow {

namespace {
// Reads the unit ids of one placement: "banner" looks up "ads.units.banner.android" and
// "ads.units.banner.ios". The ids the advert already holds are the fallbacks, so a setting left
// out keeps its built-in id.
void units(App& app, Ad* ad, const std::string& placement) {
  const std::string key = "ads.units." + placement + ".";
  ad->setUnits(app.config().get(key + "android", ad->_androidAdUnitId), app.config().get(key + "ios", ad->_iOsAdUnitId));
}
}  // namespace

// Runs after the steps that set s.player, s.chest and s.menu, since all three are used here
// without a null check.
void addAdsPanels(LobyScene& s) {
  App& app = s.app;
  GameObject* root = kit::panel(app, "AdsManager", s.menu);
  auto* manager = root->addComponent<AdsManager>();
  s.player->admananger = root;

  manager->bannerAd = app.createObject("BannerAd", root)->addComponent<BannerAd>();
  units(app, manager->bannerAd.get(), "banner");
  manager->interstitialAd = app.createObject("IntesrtitialAd", root)->addComponent<IntesrtitialAd>();
  units(app, manager->interstitialAd.get(), "interstitial");
  auto* rewarded = app.createObject("RewardedAd", root)->addComponent<RewardedAd>();
  manager->rewardedAd = rewarded;
  units(app, rewarded, "rewarded");
  rewarded->rewardcoldown = s.chest;
  // Takes the spin as it is at this moment, so the player's spin has to be assigned before this
  // runs.
  rewarded->Roletareward = s.player->spin;

  // The chest's button is optional: without the object, or without a Button on it, no listener is
  // added and the rest still gets wired.
  if (GameObject* chestButton = s.chest->button.get())
    if (auto* b = chestButton->getComponent<Button>())
      b->onClick.addListener([ref = Ref<RewardedAd>(rewarded)] {
        if (auto* r = ref.get()) r->abrirVideo("bau");
      });
  auto* freeSpin = kit::widget<Button>(app, "Canvas/Menu/btn_roletaGratis");
  freeSpin->onClick.addListener([ref = Ref<RewardedAd>(rewarded)] {
    // Same call as the chest's, told apart only by the text passed: "bau" there, "roleta" here.
    if (auto* r = ref.get()) r->abrirVideo("roleta");
  });
  rewarded->countRoletatxt = kit::widget<Text>(app, "Canvas/Menu/btn_roletaGratis/countRoletatxt");
  rewarded->animroleta = freeSpin->gameObject().addComponent<Animator>();
}

}  // namespace tarrow
