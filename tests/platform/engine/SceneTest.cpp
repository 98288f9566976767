/*
 * Covers switching scenes and building prefabs. The fixture registers two small scenes whose
 * builders place a Recorder, so lifecycle calls land in a shared journal, and the tests switch
 * between them directly, from inside a frame or in the background. They check which objects and
 * records survive a switch, when it takes effect, and what a failed lookup returns.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

namespace tarrow::test {
namespace {

struct Profile {  // an App-lifetime record
  int coins = 0;
};
struct SceneCache {  // a scene-lifetime record
  int built = 0;
};

struct Loader : Component {
  std::string target;
  void Update() override {
    // The exchange empties target before the load begins, so the request is made once and not
    // again on later frames. It also hands over a string that no longer belongs to this component,
    // which the switch may destroy.
    if (!target.empty()) app().scenes().load(std::exchange(target, {}));
  }
};

struct SceneFixture : ::testing::Test {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  void SetUp() override {
    app.scenes().add("menu", [this](App& a) {
      a.createObject("MenuRoot")->addComponent<Recorder>(j, "Menu");
      // Only the menu builder touches this record, so a count of 0 after switching to the course
      // means a new record, while 1 would mean the old one was kept.
      a.sceneShared<SceneCache>().built++;
    });
    app.scenes().add("course", [this](App& a) { a.createObject("CourseRoot")->addComponent<Recorder>(j, "Course"); });
  }
};

TEST_F(SceneFixture, LoadReplacesObjectsAndKeepsAppRecords) {
  app.scenes().load("menu");
  app.shared<Profile>().coins = 50;
  GameObject* keeper = app.createObject("Keeper");
  app.dontDestroyOnLoad(keeper);
  auto* loader = app.createObject("Loader")->addComponent<Loader>();
  app.step();
  EXPECT_EQ(app.sceneShared<SceneCache>().built, 1);

  loader->target = "course";  // asked for during a frame: happens at its end
  app.step();
  EXPECT_EQ(app.scenes().activeName(), "course");
  EXPECT_EQ(app.find("MenuRoot"), nullptr);
  EXPECT_EQ(app.find("Loader"), nullptr);
  EXPECT_NE(app.find("CourseRoot"), nullptr);
  EXPECT_EQ(app.find("Keeper"), keeper);
  EXPECT_EQ(app.shared<Profile>().coins, 50);
  EXPECT_EQ(app.sceneShared<SceneCache>().built, 0) << "scene records are made anew";
  EXPECT_NE(std::find(j.begin(), j.end(), "Menu.OnDestroy"), j.end());
}

TEST_F(SceneFixture, ALoadNamedByAnObjectOfTheSceneItReplacesOutsideAFrame) {
  // A string this long is stored on the heap, so its characters are freed together with the Loader
  // that owns them. The load must not read the name through that object after tearing the old
  // scene down.
  const std::string name = "a scene whose name is too long to sit inside the string";
  app.scenes().add(name, [](App& a) { a.createObject("Next"); });
  app.scenes().load("menu");
  auto* loader = app.createObject("Loader")->addComponent<Loader>();
  loader->target = name;
  app.scenes().load(loader->target);  // a button handler runs outside the frame
  EXPECT_EQ(app.scenes().activeName(), name);
  EXPECT_NE(app.find("Next"), nullptr);
}

TEST_F(SceneFixture, BackgroundLoadHoldsActivationAtNinetyPercent) {
  app.scenes().load("menu");
  auto op = app.scenes().loadAsync("course");
  op->allowSceneActivation = false;
  std::vector<float> seen;
  // Ten frames are enough for progress to climb from below 0.9 and settle there, with the menu
  // still active because activation is withheld.
  for (int i = 0; i < 10; ++i) {
    app.step();
    seen.push_back(op->progress());
  }
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_LT(seen.front(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(app.scenes().activeName(), "menu");

  op->allowSceneActivation = true;
  app.step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(app.scenes().activeName(), "course");
}

TEST_F(SceneFixture, UnknownSceneOrPrefabIsLoggedNotFatal) {
  EXPECT_FALSE(app.scenes().load("nowhere"));
  // An unknown name still yields an operation, already done, so code that waits on it does not
  // wait forever.
  EXPECT_TRUE(app.scenes().loadAsync("nowhere")->isDone());
  EXPECT_EQ(app.instantiate("ghost"), nullptr);
  // One message each from load, loadAsync and instantiate.
  EXPECT_EQ(app.log().count("is not registered"), 3u);
}

TEST_F(SceneFixture, PrefabBuildsATreeWiredBeforeAwake) {
  struct Row : Component {
    Ref<GameObject> label;
    bool sawLabel = false;
    void Awake() override { sawLabel = static_cast<bool>(label); }
  };
  app.prefabs().add("RowRank", [](App& a) {
    GameObject* root = a.createObject("RowRank");
    auto* row = root->addComponent<Row>();
    // The label is assigned after addComponent has returned, yet Awake must see it. That holds
    // only if waking is put off until the factory has finished building the tree.
    row->label = a.createObject("nome", root);
    return root;
  });
  GameObject* parent = app.createObject("content");
  GameObject* row = app.instantiate("RowRank", {1, 2, 3}, maths::identity(), parent);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->getComponent<Row>()->sawLabel);
  EXPECT_EQ(row->transform().parent(), parent);
  // The parent was not moved, so the position passed in is also the expected world position.
  EXPECT_EQ(row->transform().position(), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace tarrow::test
