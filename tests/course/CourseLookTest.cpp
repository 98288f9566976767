// Every shipped course speaks the shared visual language: each renderer names a material of
// the palette (assets/materials.json, which loads whole), the hazards are drawn in warning
// materials, and the course has a sky.
#include <gtest/gtest.h>

#include <set>

#include "platform/engine/App.h"
#include "platform/engine/MaterialPalette.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Sky.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/CourseScenes.h"

namespace tarrow {
namespace {

std::vector<std::string> shippedCourses() {
  App app;
  return courseSceneNames(app);
}

TEST(CourseLookTest, ThePaletteLoadsWholeAndNamesKnownPatterns) {
  App app;
  const auto& palette = app.shared<MaterialPalette>();
  EXPECT_EQ(palette.error(), "");
  EXPECT_GE(palette.all().size(), 20u);
  for (const auto& [name, m] : palette.all()) {
    EXPECT_EQ(patternNamed(patternName(m.pattern)), m.pattern) << name;
    EXPECT_TRUE(m.pattern == Pattern::Solid || m.patternColor.a > 0.0f) << name << ": a pattern nobody can see";
  }
}

class CourseLook : public ::testing::TestWithParam<std::string> {};

TEST_P(CourseLook, EveryRendererNamesAPaletteMaterialAndMovingThingsLookDangerous) {
  App app;
  registerCourseScenes(app);
  ASSERT_TRUE(app.scenes().load(GetParam()));
  const auto& palette = app.shared<MaterialPalette>();
  // Pushed props ("crate") move too, but only when a player moves them.
  const std::set<std::string> warnings = {"hazard", "rubber", "fire", "lava", "warning", "pad", "crumble", "ice", "crate"};
  int renderers = 0;
  for (GameObject* o : app.world().objects()) {
    auto* r = o->getComponent<Renderer>();
    if (!r) continue;
    ++renderers;
    const Material& m = r->material();
    EXPECT_NE(palette.find(m.name), nullptr) << o->name() << ": material '" << m.name << "' is not in the palette";
    // A kinematic mover of the course itself (not a pushed prop) reads as a hazard.
    auto* body = o->getComponentInParent<Rigidbody>();
    if (body && body->isKinematic() && o->getComponent<Rigidbody>())
      EXPECT_TRUE(warnings.count(m.name)) << o->name() << " moves but is drawn in '" << m.name << "'";
  }
  EXPECT_GT(renderers, 5);
  EXPECT_NE(app.findObjectOfType<Sky>(), nullptr) << "a sky gradient and fog of the course's own";
}

// The scenery is made by scripts/course-scenery.py from the course's own volumes: after the
// geometry moves, it must be made again, or the arch stands where the finish was.
TEST_P(CourseLook, TheSceneryMarksTheFinishTheCheckpointsAndTheWayAndStopsNobody) {
  App app;
  registerCourseScenes(app);
  ASSERT_TRUE(app.scenes().load(GetParam()));
  GameObject* scenery = app.find("Scenery");
  ASSERT_NE(scenery, nullptr) << "run scripts/course-scenery.py";
  auto near = [&](const std::string& prefix, const Vec3& at, float reach) {
    for (GameObject* part : scenery->transform().children())
      if (part->name().rfind(prefix, 0) == 0 && glm::length(part->transform().position() - at) < reach) return true;
    return false;
  };
  // A survival course has no finish line, and so no arch.
  if (GameObject* finish = app.findWithTag("Finish"))
    EXPECT_TRUE(near("FinishBanner", finish->transform().position(), 8.0f)) << "the arch stands over the finish";
  else
    EXPECT_FALSE(near("FinishBanner", Vec3(0.0f), 1e9f)) << "no arch without a finish line";
  for (GameObject* checkpoint : app.findAllWithTag("Checkpoint"))
    EXPECT_TRUE(near(checkpoint->name() + "Flag", checkpoint->transform().position(), 9.0f)) << checkpoint->name();
  int arrows = 0;
  for (GameObject* part : scenery->transform().children()) {
    arrows += part->name().rfind("Arrow", 0) == 0;
    EXPECT_EQ(part->getComponent<Collider>(), nullptr) << part->name() << " must not change play";
    if (auto* r = part->getComponent<Renderer>()) EXPECT_NE(app.shared<MaterialPalette>().find(r->material().name), nullptr);
  }
  EXPECT_GE(arrows, 3) << "arrows on the floor show the way";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CourseLook, ::testing::ValuesIn(shippedCourses()), [](const auto& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
}  // namespace tarrow
