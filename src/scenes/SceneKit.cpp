/*
 * Turns slash-separated paths into objects for scene wiring: object() searches the world first and
 * builds what is absent, and openedPanel() wires its buttons through that lookup.
 */
#include "scenes/SceneKit.h"

namespace tarrow::kit {

namespace {
/// The object at a path from a root object, shown or hidden.
GameObject* findFromRoot(App& app, const std::string& path) {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash), rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  for (GameObject* o : app.world().objects()) {
    if (o->isDestroyed() || o->transform().parent() || o->name() != head) continue;
    if (rest.empty()) return o;
    // Roots can share a name, so a miss under this one moves on to the next.
    if (GameObject* hit = o->find(rest); hit && !hit->isDestroyed()) return hit;
  }
  return nullptr;
}
}  // namespace

GameObject* object(App& app, const std::string& path) {
  if (GameObject* o = findFromRoot(app, path)) return o;
  app.log().errorf("screen files: no object '{}'", path);
  size_t slash = path.rfind('/');
  // With only "Canvas" present, "Canvas/A/B" recurses until Canvas is found, then makes A and B,
  // logging one error for each.
  GameObject* parent = slash == std::string::npos ? nullptr : object(app, path.substr(0, slash));
  return app.createObject(slash == std::string::npos ? path : path.substr(slash + 1), parent);
}

GameObject* openedPanel(App& app, const std::string& panel, const std::string& opener, const std::string& closer) {
  GameObject* o = object(app, panel);
  shows(widget<Button>(app, opener), o);
  // The closer is named relative to the panel, the opener by its full path.
  shows(widget<Button>(app, panel + "/" + closer), o, false);
  return o;
}

}  // namespace tarrow::kit
