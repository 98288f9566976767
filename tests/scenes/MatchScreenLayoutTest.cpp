// Every shipped course's screen on the screens a player has (a 720p laptop, a 1080p monitor, a
// wide phone): with every panel shown at once, each widget lies inside the screen and no two
// controls a player could meet together are on top of each other.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "scenes/CourseButtons.h"
#include "scenes/CourseScenes.h"

namespace tarrow::test {
namespace {

// Activates the whole subtree, because the layout check skips objects that are not active in the
// hierarchy, and panels hidden at the start would go unmeasured.
void showAll(GameObject& o) {
  o.setActive(true);
  for (GameObject* child : o.transform().children()) showAll(*child);
}

// Joins the names from the root down, as in "Canvas/Canvas_Win/button". shownTogether looks for
// panel names between two slashes, so the separator matters.
std::string pathOf(const GameObject& o) {
  std::string path = o.name();
  for (const GameObject* p = o.transform().parent(); p; p = p->transform().parent()) path = p->name() + "/" + path;
  return path;
}

/// The result cards share one place: a player sees the one of their own result.
bool shownTogether(const std::string& a, const std::string& b) {
  auto under = [](const std::string& path, const char* panel) { return path.find(panel) != std::string::npos; };
  // Each pair of cards is tested both ways round, since either control may come first in the list.
  bool cards = (under(a, "/Canvas_Win/") && under(b, "/Canvas_Loser/")) ||
               (under(a, "/Canvas_Loser/") && under(b, "/Canvas_Win/")) ||
               (under(a, "/Finish_img/") && under(b, "/Finish_Loser/")) ||
               (under(a, "/Finish_Loser/") && under(b, "/Finish_img/"));
  return !cards;
}

TEST(MatchScreenLayout, EveryCourseFitsEveryScreenWithoutControlsOnTopOfEachOther) {
  // Serves to list the courses; each course and screen size below gets an App of its own, so no
  // scene is measured with another's objects in it.
  App probe;
  const std::vector<std::string> courses = courseSceneNames(probe);
  // Without this floor, an empty list of courses would pass with nothing checked.
  ASSERT_GE(courses.size(), 8u);
  const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}};
  for (const std::string& course : courses)
    for (const Vec2& screen : screens) {
      SCOPED_TRACE(course + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
      App app;
      registerCourseScenes(app);
      SceneFileResult built = loadSceneFile(app, coursesDir(app) / (course + ".json"));
      ASSERT_TRUE(built) << built.error;
      wireCourseButtons(app, built.objects);
      GameObject* canvasObject = app.find("Canvas");
      ASSERT_NE(canvasObject, nullptr);
      auto* canvas = canvasObject->getComponent<Canvas>();
      ASSERT_NE(canvas, nullptr) << "the course's screen is laid out on a canvas";
      canvas->setPixelSize(screen);
      showAll(*canvasObject);

      struct Placed {
        std::string path;
        Rect rect;
      };
      std::vector<Placed> controls;
      for (GameObject* o : app.world().objects()) {
        if (!o->activeInHierarchy() || !o->getComponentInParent<Canvas>()) continue;
        auto* rt = o->getComponent<RectTransform>();
        if (!rt) {
          if (o->getComponent<Graphic>() || o->getComponent<Selectable>())
            ADD_FAILURE() << pathOf(*o) << " has no rectangle of its own";
          continue;
        }
        Rect r = rt->screenRect();
        // Half a pixel of tolerance absorbs rounding: on a 1280 wide screen a right edge at 1280.4
        // passes and one at 1280.6 fails.
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= screen.x + 0.5f && r.max.y <= screen.y + 0.5f)
            << pathOf(*o) << " reaches beyond the screen: " << r.min.x << "," << r.min.y << " to " << r.max.x << ","
            << r.max.y;
        // Labels and pictures may lie on a button, so just the selectable widgets go on to the
        // overlap check.
        if (o->getComponent<Selectable>()) controls.push_back({pathOf(*o), r});
      }
      for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
          const Rect &a = controls[i].rect, &b = controls[j].rect;
          // The shared width is the smaller right edge minus the larger left edge: spans 100 to
          // 200 and 190 to 300 share 10, touching ones 0, and separate ones give a negative
          // number. Both width and height must exceed half a pixel to count as an overlap.
          float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
          float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
          if (w > 0.5f && h > 0.5f && shownTogether(controls[i].path, controls[j].path))
            ADD_FAILURE() << controls[i].path << " and " << controls[j].path << " overlap";
        }
    }
}

}  // namespace
}  // namespace tarrow::test
