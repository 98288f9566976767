#include "scenes/LobyScene.h"

#include "platform/engine/SceneFile.h"
#include "profile/StoredKeys.h"
#include "scenes/MenuPrefabs.h"

namespace tarrow {

void registerLobyScene(App& app) {
  registerMenuPrefabs(app);
  for (const char* key : keys::writtenThrough) app.settings().writeThrough(key);
  app.scenes().add(kLobySceneName, buildLobyScene);
}

void buildLobyScene(App& app) {
  auto batch = app.batch();  // every reference is wired before any component wakes
  // The screens are laid out in their file; the areas below find their widgets and wire them.
  loadSceneFile(app, app.assetsDir() / "screens" / "__Loby.json");
  LobyScene scene{app};
  addLobySpine(scene);
  addStartPanels(scene);
  addLoginPanels(scene);
  addHeaderPanel(scene);
  addRewardPanels(scene);
  addAccountPanels(scene);
  addRankPanel(scene);
  addMailPanel(scene);
  addLobbyPanels(scene);
  addSettingsPanel(scene);
  addOutfitPanels(scene);
  addShopPanels(scene);
  addAdsPanels(scene);
}

}  // namespace tarrow
