#include "scenes/CourseScenes.h"

#include <algorithm>

#include "course/CourseRoute.h"
#include "course/ObstacleSlot.h"
#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

std::filesystem::path coursesDir(App& app) {
  return std::filesystem::path(app.config().get("assets.dir", std::string(TARROW_SOURCE_DIR) + "/assets")) / "courses";
}

std::vector<std::string> courseSceneNames(App& app) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(coursesDir(app), ec))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

void registerCourseComponentTypes(App& app) {
  ComponentTypes& types = app.shared<ComponentTypes>();
  if (types.find("CourseRoute")) return;
  types.add<CnCCEvents>("CnCCEvents");
  types.add<BotMark>("BotMark", [](FieldReader& r, BotMark& c) {
    r("jump", c.jump);
    r("dash", c.dash);
  });
  types.add<CourseRoute>("CourseRoute", [](FieldReader& r, CourseRoute& c) {
    r("points", c.points);
    r("finish", c.finish);
    r("timeGame", c.timeGame);
  });
  types.add<ObstacleSlot>("ObstacleSlot", [](FieldReader& r, ObstacleSlot& c) {
    r("kind", c.kind);
    r("note", c.note);
  });
}

void registerCourseScenes(App& app) {
  registerCourseComponentTypes(app);
  for (const std::string& name : courseSceneNames(app)) {
    std::filesystem::path file = coursesDir(app) / (name + ".json");
    app.scenes().add(name, [file](App& a) { loadSceneFile(a, file); });
  }
}

}  // namespace tarrow
