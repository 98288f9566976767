#include <gtest/gtest.h>

#include "course/CourseRoute.h"
#include "lobby/Catalogue.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/CharacterState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "scenes/CourseScenes.h"

namespace tarrow {
namespace {

std::vector<std::string> shippedCourses() {
  App app;
  return courseSceneNames(app);
}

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

  GameObject* finish = app.findWithTag("Finish");
  ASSERT_NE(finish, nullptr);
  ASSERT_NE(finish->getComponent<Collider>(), nullptr);
  EXPECT_TRUE(finish->getComponent<Collider>()->isTrigger());
  EXPECT_FALSE(app.findAllWithTag("Dead").empty());
  EXPECT_FALSE(app.findAllWithTag("Checkpoint").empty());

  auto* route = controller->getComponent<CourseRoute>();
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->finish.get(), finish);
  EXPECT_GE(route->botWaypoints().size(), 3u);
  for (auto& w : route->botWaypoints()) EXPECT_TRUE(insideBox(w.position));
  for (GameObject* o : app.world().objects()) EXPECT_TRUE(insideBox(o->transform().position())) << o->name();
}

INSTANTIATE_TEST_SUITE_P(Shipped, CourseFileTest, ::testing::ValuesIn(shippedCourses()),
                         [](const auto& info) { return info.param == "__treino" ? std::string("treino") : info.param; });

TEST(CourseFileTest, EverySceneOfTheCatalogueIsShipped) {
  App app;
  auto names = shippedCourses();
  for (const ModGame& course : app.shared<Catalogue>().courses())
    EXPECT_NE(std::find(names.begin(), names.end(), course.NameScene), names.end()) << course.NameScene;
  EXPECT_NE(std::find(names.begin(), names.end(), "__treino"), names.end());
}

TEST(CourseFileTest, BrokenCourseNamesTheEntry) {
  App app;
  registerCourseComponentTypes(app);
  SceneFileResult r = loadSceneText(
      app, R"({"objects": [{"name": "GameController", "components": [{"type": "CourseRoute", "finish": "Nowhere"}]}]})",
      "Broken.json");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "Broken.json: object 'GameController' component 'CourseRoute': field 'finish': no object 'Nowhere'");
}

// ---- bots ------------------------------------------------------------------------------

struct BotRun {
  std::string course;
  int spawn;
};

class CourseBotTest : public ::testing::TestWithParam<BotRun> {};

TEST_P(CourseBotTest, BotFromTheSpawnPointReachesTheFinish) {
  App app({.seed = static_cast<uint64_t>(GetParam().spawn + 1)});
  registerCourseScenes(app);
  ASSERT_TRUE(app.scenes().load(GetParam().course));
  GameObject* controller = app.findWithTag("GameController");
  auto* route = controller->getComponent<CourseRoute>();
  GameObject* finish = route->finish.get();
  auto* log = finish->addComponent<testing::EventRecorder>();
  GameObject* spawn = app.find("SpawnPoints")->transform().child(GetParam().spawn);

  GameObject* root;
  {
    auto batch = app.batch();
    root = app.createObject("Bot");
    root->setTag("Player");
    root->transform().setPosition(spawn->transform().position());
    auto* actor = root->addComponent<CharacterActor>();
    if (GetParam().course.find("Ice") != std::string::npos) actor->setSlopeLimit(0.0f);
    GameObject* brain = app.createObject("Brain", root);
    brain->addComponent<CharacterBrain>();
    route->driveWithBot(*brain);
    app.createObject("Model", root)->addComponent<Animator>();
    app.createObject("State", root)->addComponent<CharacterState>();
  }
  ModGame* course = app.shared<Catalogue>().byScene(GetParam().course);
  ASSERT_NE(course, nullptr);
  bool reached = app.runUntil([&] { return log->count("trigger-enter Bot") > 0; }, course->TimeGame);
  EXPECT_TRUE(reached) << "bot stopped at " << root->transform().position().x << ", "
                       << root->transform().position().y << ", " << root->transform().position().z << " heading for waypoint "
                       << root->transform().child(0)->getComponent<BotInput>()->currentWaypoint();
}

std::vector<BotRun> botRuns() {
  std::vector<BotRun> runs;
  for (auto& course : shippedCourses())
    for (int spawn = 0; spawn < 8; ++spawn) runs.push_back({course, spawn});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CourseBotTest, ::testing::ValuesIn(botRuns()), [](const auto& info) {
  std::string c = info.param.course == "__treino" ? "treino" : info.param.course;
  return c + "_Spawn" + std::to_string(info.param.spawn);
});

}  // namespace
}  // namespace tarrow
