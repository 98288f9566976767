/*
 * Builds the loading screen and hands its texts, bar and tips to a loadlevelIntern component,
 * which holds them from then on. The tips are read from disk each time the scene is built.
 */
#include "scenes/LoadingScene.h"


#include <nlohmann/json.hpp>

#include "platform/engine/TextFile.h"
#include "profile/loadlevelIntern.h"
#include "scenes/SceneKit.h"

namespace tarrow {

namespace {
/// Tips from the authored "loading/tips.json" (an array of texts) under "assets.dir".
std::vector<std::string> loadTips(App& app) {
  std::filesystem::path dir = app.assetsDir();
  std::vector<std::string> tips;
  // With exceptions turned off, text that does not parse becomes a discarded value. That is not an
  // array, so it ends in the same warning as valid JSON of another type.
  auto list = nlohmann::json::parse(readTextFile(dir / "loading" / "tips.json").value_or(""), nullptr, false);
  if (!list.is_array()) {
    app.log().warningf("no loading tips in {}", (dir / "loading" / "tips.json").string());
    return tips;
  }
  // Entries that are not texts are skipped: ["a", 3, "b"] gives two tips.
  for (auto& tip : list)
    if (tip.is_string()) tips.push_back(tip.get<std::string>());
  return tips;
}
}  // namespace

void registerLoadingScene(App& app) { app.scenes().add(kLoadingSceneName, buildLoadingScene); }

void buildLoadingScene(App& app) {
  auto batch = app.batch();
  GameObject* canvas = app.createObject("Canvas");
  auto* loader = app.createObject("loadlevelIntern")->addComponent<loadlevelIntern>();
  loader->Texto = kit::text(app, "Texto", canvas, "0%");
  loader->load = kit::image(app, "load", canvas, "loading_bar");
  // An empty bar matches the "0%" text set above.
  loader->load->setFillAmount(0.0f);
  loader->info = kit::text(app, "info", canvas);
  loader->textos = loadTips(app);
}

}  // namespace tarrow
