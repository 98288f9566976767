/*
 * Builds the loading screen from its file and hands its texts, image and tips to a loadlevelIntern
 * component. The file is loaded before the widgets are looked up by path.
 */
#include "scenes/LoadingScene.h"


#include <nlohmann/json.hpp>

#include "platform/engine/SceneFile.h"
#include "platform/engine/TextFile.h"
#include "profile/loadlevelIntern.h"
#include "scenes/SceneKit.h"

namespace tarrow {

namespace {
/// Tips from the authored "loading/tips.json" (an array of texts) under "assets.dir".
std::vector<std::string> loadTips(App& app) {
  std::filesystem::path dir = app.assetsDir();
  std::vector<std::string> tips;
  // Parsing runs with exceptions off, so malformed text gives a value that is not an array and
  // ends in the warning below with an empty list.
  auto list = nlohmann::json::parse(readTextFile(dir / "loading" / "tips.json").value_or(""), nullptr, false);
  if (!list.is_array()) {
    app.log().warningf("no loading tips in {}", (dir / "loading" / "tips.json").string());
    return tips;
  }
  // Entries that are not texts are dropped: ["a", 3, "b"] gives two tips.
  for (auto& tip : list)
    if (tip.is_string()) tips.push_back(tip.get<std::string>());
  return tips;
}
}  // namespace

void registerLoadingScene(App& app) { app.scenes().add(kLoadingSceneName, buildLoadingScene); }

void buildLoadingScene(App& app) {
  auto batch = app.batch();
  loadSceneFile(app, app.assetsDir() / "screens" / "loading.json");
  auto* loader = app.createObject("loadlevelIntern")->addComponent<loadlevelIntern>();
  loader->Texto = kit::widget<Text>(app, "Canvas/Texto");
  loader->load = kit::widget<Image>(app, "Canvas/load");
  loader->info = kit::widget<Text>(app, "Canvas/info");
  loader->textos = loadTips(app);
}

}  // namespace tarrow
