/*
 * Reads the named materials once, in the constructor, and hands out pointers into its own map;
 * after a fault the map is empty, so users see a whole palette or none.
 */
#include "platform/engine/MaterialPalette.h"

#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"

namespace tarrow {

std::filesystem::path MaterialPalette::file(const App& app) { return app.assetsDir() / "materials.json"; }

MaterialPalette::MaterialPalette(App& app) {
  std::filesystem::path path = file(app);
  if (!std::filesystem::exists(path)) return;  // a device without authored data draws plain colours
  error_ = readNamedEntries(app, path, [this](const std::string& name, FieldReader& r) {
    Material m;
    m.name = name;
    readMaterialFields(r, m);
    if (r.ok()) materials_.emplace(name, m);
  });
  // readNamedEntries() stops at the first fault, when earlier entries are already stored, hence
  // the clear() below.
  if (error_.empty()) return;
  app.log().errorf("{}; the palette is left out", error_);
  materials_.clear();
}

const Material* MaterialPalette::find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

}  // namespace tarrow
