/*
 * Loads the shipped course scenes and checks that a match can be played on them: spawn points,
 * finish, bot route, networked hazards and floor arrows. The parameterised tests run once for each
 * name shippedCourses() returns, while the plain ones look closer at one course, at the catalogue
 * and at the error a broken scene gives. A test that loads a scene does so in an App of its own
 * and registers the course types there first.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "course/AddTorqueRigidbody.h"
#include "course/CourseRoute.h"
#include "course/MovableObs.h"
#include "platform/engine/App.h"
#include "lobby/Catalogue.h"
#include "platform/engine/SceneFile.h"
#include "match/MoveNetwork.h"
#include "match/NetworkLocomotion.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/CourseScenes.h"

namespace tarrow {
namespace {

// Also called when googletest registers the parameterised tests, before a test body runs, so it
// makes a short-lived App of its own and returns the names by value.
std::vector<std::string> shippedCourses() {
  App app;
  return courseSceneNames(app);
}

// The bounds are strict: -998.5 passes and 999 does not. A NaN coordinate fails too, since its
// comparison is false.
bool insideBox(const Vec3& p) { return std::abs(p.x) < 999.0f && std::abs(p.y) < 999.0f && std::abs(p.z) < 999.0f; }

class CourseFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CourseFileTest, LoadsWithWhatAMatchNeeds) {
  App app;
  registerCourseScenes(app);
  ASSERT_TRUE(app.scenes().load(GetParam()));
  ASSERT_FALSE(app.log().contains("error")) << app.log().lines().back().text;

  GameObject* controller = app.findWithTag("GameController");
  ASSERT_NE(controller, nullptr);
  GameObject* spawns = app.find("SpawnPoints");
  ASSERT_NE(spawns, nullptr);
  EXPECT_EQ(spawns->transform().childCount(), 8u);
  for (auto* s : spawns->transform().children()) EXPECT_TRUE(insideBox(s->transform().position())) << s->name();

  EXPECT_FALSE(app.findAllWithTag("Dead").empty());
  auto* route = controller->getComponent<CourseRoute>();
  ASSERT_NE(route, nullptr);
  // A scene the catalogue does not list gives null here and is checked as a course with a finish.
  const ModGame* mode = app.shared<Catalogue>().byScene(GetParam());
  if (mode && mode->category == ModGame::Category::Elimination) {
    // A survival course: nothing to cross and nowhere to be safe from a fall.
    EXPECT_EQ(app.findWithTag("Finish"), nullptr);
    EXPECT_TRUE(app.findAllWithTag("Checkpoint").empty());
    EXPECT_FALSE(route->finish);
  } else {
    GameObject* finish = app.findWithTag("Finish");
    ASSERT_NE(finish, nullptr);
    // Stops the test here, because the next line uses the collider.
    ASSERT_NE(finish->getComponent<Collider>(), nullptr);
    EXPECT_TRUE(finish->getComponent<Collider>()->isTrigger());
    EXPECT_FALSE(app.findAllWithTag("Checkpoint").empty());
    EXPECT_EQ(route->finish.get(), finish);
  }
  EXPECT_GE(route->botWaypoints().size(), 3u);
  for (auto& w : route->botWaypoints()) EXPECT_TRUE(insideBox(w.position));
  for (GameObject* o : app.world().objects()) EXPECT_TRUE(insideBox(o->transform().position())) << o->name();

  // What one device's physics moves (a body the physics runs, a torque spinner) the others
  // see only through a networked mirror; kinematic hazards run on the shared match clock.
  for (GameObject* o : app.world().objects()) {
    auto* body = o->getComponent<Rigidbody>();
    // A kinematic body counts only if a torque spinner sits on the same object; a spinner counts
    // with or without a body.
    bool runByOneDevice = (body && !body->isKinematic()) || o->getComponent<AddTorqueRigidbody>();
    if (!runByOneDevice) continue;
    EXPECT_TRUE(o->getComponent<MoveNetwork>() || o->getComponent<NetworkLocomotion>()) << o->name() << " has no mirror";
    EXPECT_TRUE(o->getComponent<net::NetworkView>()) << o->name() << " has no networked view";
  }
}

// The floor arrows show the way the bots go: each lies on a stretch of the route and points
// along it, so an arrow left over from an older layout shows up as lying off the route.
TEST_P(CourseFileTest, TheFloorArrowsLieOnTheRouteAndPointAlongIt) {
  App app;
  registerCourseScenes(app);
  ASSERT_TRUE(app.scenes().load(GetParam()));
  auto route = app.findWithTag("GameController")->getComponent<CourseRoute>()->botWaypoints();
  int arrows = 0;
  for (GameObject* arrow : app.find("Scenery")->transform().children()) {
    if (arrow->name().rfind("Arrow", 0) != 0) continue;
    ++arrows;
    const Vec3 at = arrow->transform().position(), pointing = arrow->transform().forward();
    bool onAStretch = false;
    // Writing i + 1 < size keeps an empty route from wrapping around, as size() - 1 would. The
    // search ends at the first stretch that fits.
    for (size_t i = 0; i + 1 < route.size() && !onAStretch; ++i) {
      Vec3 a = route[i].position, b = route[i + 1].position;
      // Height is left out, so distances are measured on the ground plane and an arrow may lie
      // above or below the waypoints.
      Vec3 along(b.x - a.x, 0.0f, b.z - a.z);
      float length = glm::length(along);
      // Very short stretches give no reliable direction, and skipping them also keeps the division
      // below away from zero.
      if (length < 1.0f) continue;
      along /= length;
      Vec3 offset(at.x - a.x, 0.0f, at.z - a.z);
      // t is how far along the stretch the arrow lies, aside how far off its line. For a stretch
      // from (0,0,0) to (0,0,10) and an arrow at (0.05,0,4), t is 4 and aside 0.05, which fits.
      // The direction may be off by about 2.5 degrees, as the cosine must exceed 0.999.
      float t = glm::dot(offset, along);
      float aside = glm::length(offset - along * t);
      onAStretch = t >= 0.0f && t <= length && aside < 0.1f && glm::dot(pointing, along) > 0.999f;
    }
    EXPECT_TRUE(onAStretch) << arrow->name() << " at " << at.x << ", " << at.z;
  }
  // Without this, a course with no arrows would pass the loop unchecked.
  EXPECT_GT(arrows, 0);
}

// The name function strips the underscores from "__treino". Other scene names go in unchanged, so
// they must be unique and hold only characters googletest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Shipped, CourseFileTest, ::testing::ValuesIn(shippedCourses()),
                         [](const auto& info) { return info.param == "__treino" ? std::string("treino") : info.param; });

/// The x extent of an object's solid box, world units.
std::pair<float, float> spanX(GameObject& o) {
  // Stays 0 when there is no solid box, which gives a span of no width at the object's x. A solid
  // box 4 wide at x = 10 gives 8 to 12.
  float half = 0.0f;
  for (BoxCollider* b : o.getComponents<BoxCollider>())
    if (!b->isTrigger()) half = b->size().x / 2.0f;
  float x = o.transform().position().x;
  return {x - half, x + half};
}

TEST(CourseFileTest, JungleAdventuresShuttleAndCrateRowStandInTheWay) {
  App app;
  registerCourseScenes(app);
  ASSERT_TRUE(app.scenes().load("JungleAdventure"));
  // The shuttle's run crosses the log it stands on, so a runner has to time it.
  GameObject* shuttle = app.find("Hazards/Shuttle0");
  ASSERT_NE(shuttle, nullptr);
  auto* motor = shuttle->getComponent<MovableObs>();
  ASSERT_TRUE(motor && motor->horizontal);
  auto [logFrom, logTo] = spanX(*app.find("Course/Log0"));
  float from = shuttle->transform().position().x, to = from + motor->distance;
  // Half a unit of slack at both ends: for a log from -4 to 4 the run must start below -3.5 and
  // end beyond 3.5.
  EXPECT_LT(from, logFrom + 0.5f);
  EXPECT_GT(to, logTo - 0.5f);
  EXPECT_LT(std::abs(shuttle->transform().position().z - app.find("Course/Log0")->transform().position().z), 5.0f);

  // The crate row spans the terrace: no way round it wider than a player (0.8 units).
  auto [terraceFrom, terraceTo] = spanX(*app.find("Course/Terrace"));
  std::vector<std::pair<float, float>> crates;
  for (GameObject* o : app.find("Hazards")->transform().children())
    if (o->name().rfind("Crate", 0) == 0) crates.push_back(spanX(*o));
  // Pairs sort by their left edge first, the order the sweep below relies on.
  std::sort(crates.begin(), crates.end());
  ASSERT_FALSE(crates.empty());
  float edge = terraceFrom, widest = 0.0f;
  // Sweeps from left to right, with edge as the furthest x covered so far. On a terrace from -4 to
  // 4, crates at -3.5 to -1.5, -1 to 1 and 1.2 to 3.8 leave gaps of 0.5, 0.5 and 0.2. Overlapping
  // crates give a negative gap, which max ignores.
  for (auto [a, b] : crates) {
    widest = std::max(widest, a - edge);
    edge = std::max(edge, b);
  }
  // The gap between the last crate and the terrace's right end, which the loop does not see.
  widest = std::max(widest, terraceTo - edge);
  EXPECT_LT(widest, 0.8f);
}

TEST(CourseFileTest, EverySceneOfTheCatalogueIsShipped) {
  App app;
  auto names = shippedCourses();
  for (const ModGame& course : app.shared<Catalogue>().courses())
    EXPECT_NE(std::find(names.begin(), names.end(), course.NameScene), names.end()) << course.NameScene;
  EXPECT_NE(std::find(names.begin(), names.end(), "__treino"), names.end());
}

TEST(CourseFileTest, BrokenCourseNamesTheEntry) {
  App app;
  // The component types are enough here, as the scene comes from the text below and not from a
  // registered name.
  registerCourseComponentTypes(app);
  SceneFileResult r = loadSceneText(
      app, R"({"objects": [{"name": "GameController", "components": [{"type": "CourseRoute", "finish": "Nowhere"}]}]})",
      "Broken.json");
  EXPECT_FALSE(r);
  // The whole message is compared, so it must lead from the file through object and component to
  // the field and the name that was not found.
  EXPECT_EQ(r.error, "Broken.json: object 'GameController' component 'CourseRoute': field 'finish': no object 'Nowhere'");
}

}  // namespace
}  // namespace tarrow
