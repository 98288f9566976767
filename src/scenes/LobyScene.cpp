#include "scenes/LobyScene.h"

#include "scenes/MenuPrefabs.h"

namespace tarrow {

void registerLobyScene(App& app) {
  registerMenuPrefabs(app);
  app.scenes().add(kLobySceneName, buildLobyScene);
}

void buildLobyScene(App& app) {
  auto batch = app.batch();  // every reference is wired before any component wakes
  LobyScene scene{app};
  addLobySpine(scene);
  addStartPanels(scene);
  addLoginPanels(scene);
  addHeaderPanel(scene);
  addAccountPanels(scene);
  addRankPanel(scene);
  addMailPanel(scene);
  addSettingsPanel(scene);
}

}  // namespace tarrow
