/*
 * Pins down when components get their callbacks, by letting recorders write each call to a journal
 * that is compared with the expected order. Awake and OnEnable come at once on an active object,
 * Start waits for the next frame, and each frame runs due physics steps, then Update, then
 * LateUpdate. Destruction normally waits for the end of the frame. The last tests cover finding
 * objects and components, and how poses combine through parents.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"

namespace tarrow::test {
namespace {

using ::testing::ElementsAre;

TEST(Lifecycle, CreationFirstFrameAndFrameOrder) {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  app.createObject("a")->addComponent<Recorder>(j, "A");
  EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable"}));  // at once, outside a batch
  j.clear();
  app.step();  // 1/60 s: no physics step is due yet
  EXPECT_EQ(j, (Journal{"A.Start", "A.Update", "A.LateUpdate"}));
  j.clear();
  app.step();  // 2/60 s ≥ 0.02 s: one physics step, before Update
  EXPECT_EQ(j, (Journal{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST(Lifecycle, FixedStepsFollowGameTime) {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  app.createObject("a")->addComponent<Recorder>(j, "A");
  app.runFor(1.0);
  // 1 s / 0.02 s is 50 steps in 60 frames. A frame is shorter than a step, so no frame runs two
  // and ten frames run none.
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.FixedUpdate"), 50);
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.Update"), 60);
}

TEST(Lifecycle, BatchWiresBeforeAwakeInCreationOrder) {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  {
    // The guard holds back Awake and OnEnable until it goes out of scope, so objects can be wired
    // together first. Both calls are then made for one component before the next one's turn.
    auto b = app.batch();
    app.createObject("a")->addComponent<Recorder>(j, "A");
    app.createObject("b")->addComponent<Recorder>(j, "B");
    EXPECT_TRUE(j.empty());
  }
  EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
}

TEST(Lifecycle, InactiveObjectsGetNoCallsUntilActivated) {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  GameObject* parent = app.createObject("parent");
  parent->setActive(false);
  GameObject* child = app.createObject("child", parent);
  child->addComponent<Recorder>(j, "C");
  app.runFrames(5);
  EXPECT_TRUE(j.empty()) << "an object under an inactive parent is not even awoken";
  EXPECT_FALSE(child->activeInHierarchy());

  // Activating the parent wakes the child, whose own active flag was never off; Start still waits
  // for the step.
  parent->setActive(true);
  app.step();
  EXPECT_THAT(transitions(j), ElementsAre("C.Awake", "C.OnEnable", "C.Start"));
  EXPECT_EQ(only(j, "C.Update").size(), 1u);
}

TEST(Lifecycle, DisableEnableAndDestroy) {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  GameObject* go = app.createObject("a");
  auto* r = go->addComponent<Recorder>(j, "A");
  app.step();
  j.clear();

  // The three frames that follow leave no Update in the journal, so a disabled component is passed
  // over entirely.
  r->setEnabled(false);
  app.runFrames(3);
  EXPECT_EQ(j, (Journal{"A.OnDisable"}));
  j.clear();

  r->setEnabled(true);
  app.step();
  EXPECT_EQ(transitions(j), (Journal{"A.OnEnable"})) << "Start runs only once";
  j.clear();

  // Both calls are delivered inside setActive, without a step; toggling within one frame does not
  // cancel out.
  go->setActive(false);
  go->setActive(true);
  EXPECT_EQ(j, (Journal{"A.OnDisable", "A.OnEnable"}));
  j.clear();

  // A Ref does not keep its target alive: it turns false once the component is destroyed, where
  // the raw pointer would dangle.
  Ref<Recorder> ref(r);
  app.destroy(go);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  app.step();
  // transitions leaves out the per-frame calls, so the check holds whether or not the object still
  // gets its Update in its last frame.
  EXPECT_EQ(transitions(j), (Journal{"A.OnDisable", "A.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(app.find("a"), nullptr);
}

TEST(Lifecycle, DestroyInsideUpdateAndChildrenGoFirst) {
  struct Killer : Component {
    // Asks for the destruction of its own object while the frame's updates are running, which
    // works because the removal is put off until they are done.
    void Update() override { app().destroy(&gameObject()); }
  };
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  GameObject* root = app.createObject("root");
  root->addComponent<Recorder>(j, "R");
  app.createObject("kid", root)->addComponent<Recorder>(j, "K");
  root->addComponent<Killer>();
  // One step covers the whole life: both Starts, the Update that asks for the end, and the
  // removal, where the child goes completely before its parent is disabled.
  app.step();
  EXPECT_EQ(transitions(j), (Journal{"R.Awake", "R.OnEnable", "K.Awake", "K.OnEnable", "R.Start", "K.Start",
                                     "K.OnDisable", "K.OnDestroy", "R.OnDisable", "R.OnDestroy"}));
  EXPECT_EQ(app.world().objects().size(), 0u);
}

TEST(Lifecycle, DelayedDestroyAndComponentDestroy) {
  Journal j;  // outlives the App, whose teardown still writes to it
  App app;
  GameObject* go = app.createObject("a");
  auto* r = go->addComponent<Recorder>(j, "A");
  auto* other = go->addComponent<Recorder>(j, "B");
  // Removes one of two components of the same type; the object and the other one stay.
  app.destroy(other);
  app.step();
  EXPECT_EQ(go->getComponents<Recorder>(), (std::vector<Recorder*>{r}));
  app.destroy(go, 1.0);
  // 0.9 s is short of the 1 s delay, and the further 0.2 s brings the total to 1.1 s, safely past
  // it.
  app.runFor(0.9);
  EXPECT_NE(app.find("a"), nullptr);
  app.runFor(0.2);
  EXPECT_EQ(app.find("a"), nullptr);
}

TEST(Lifecycle, DestroyedBeforeItsFirstFrameOrTwiceInOneFrame) {
  Journal j;
  App app;
  GameObject* go = app.createObject("a");
  auto* early = go->addComponent<Recorder>(j, "A");
  app.destroy(early);  // queued for Start, gone before it
  GameObject* other = app.createObject("b");
  auto* b = other->addComponent<Recorder>(j, "B");
  // This component is queued for the end of the frame and then removed at once with its object.
  // The later pass must skip it, which the single OnDestroy confirms.
  app.destroy(b);
  app.destroyImmediate(other);  // the queued component goes with its object first
  app.step();
  EXPECT_EQ(only(j, "A.Start"), Journal{});
  EXPECT_EQ(only(j, "B.OnDestroy"), (Journal{"B.OnDestroy"}));
  EXPECT_EQ(app.world().objects(), (std::vector<GameObject*>{go}));
}

TEST(Lifecycle, FindByNamePathAndTag) {
  App app;
  GameObject* canvas = app.createObject("Canvas");
  GameObject* panel = app.createObject("Panel", canvas);
  GameObject* text = app.createObject("Text", panel);
  text->setTag("Finish");
  GameObject* hidden = app.createObject("Hidden", panel);
  hidden->setActive(false);

  EXPECT_EQ(app.find("Canvas/Panel/Text"), text);
  // A bare name matches at any depth, whereas the leading slash below asks for a root, which Panel
  // is not.
  EXPECT_EQ(app.find("Text"), text);
  EXPECT_EQ(app.find("/Panel"), nullptr) << "a leading slash means a root";
  EXPECT_EQ(app.find("Hidden"), nullptr) << "the scene search skips inactive objects";
  EXPECT_EQ(canvas->find("Panel/Hidden"), hidden) << "a child path includes inactive ones";
  EXPECT_EQ(app.findWithTag("Finish"), text);
  // The text is itself still active, but the tag search goes by the whole chain of parents.
  panel->setActive(false);
  EXPECT_EQ(app.findWithTag("Finish"), nullptr);
  EXPECT_TRUE(app.findAllWithTag("Finish").empty());
}

TEST(Lifecycle, FindComponentsByTypeLiveOrAlsoInactive) {
  Journal journal;
  App app;
  GameObject* panel = app.createObject("Panel");
  auto* shown = app.createObject("Shown", panel)->addComponent<Recorder>(journal, "shown");
  GameObject* hidden = app.createObject("Hidden", panel);
  hidden->setActive(false);
  auto* onHidden = hidden->addComponent<Recorder>(journal, "hidden");
  auto* off = panel->addComponent<Recorder>(journal, "off");
  off->setEnabled(false);
  auto* gone = app.createObject("Gone")->addComponent<Recorder>(journal, "gone");
  app.destroy(&gone->gameObject());
  app.step();
  // Without the flag a component must be enabled and on an active object. With it, disabled and
  // inactive ones come too, in the order they were added, but the destroyed one stays out.
  EXPECT_THAT(app.findObjectsOfType<Recorder>(), ElementsAre(shown));
  EXPECT_THAT(app.findObjectsOfType<Recorder>(true), ElementsAre(shown, onHidden, off));
}

TEST(Lifecycle, TransformHierarchyComposesPoses) {
  App app;
  GameObject* parent = app.createObject("p");
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setRotation(maths::fromEuler({0, 90, 0}));
  GameObject* child = app.createObject("c", parent);
  child->transform().setLocalPosition({0, 0, 1});
  // The parent's quarter turn takes the child's offset from +z to +x, so the world position is 10
  // + 1 = 11 along x.
  Vec3 world = child->transform().position();
  EXPECT_NEAR(world.x, 11.0f, 1e-5f);
  EXPECT_NEAR(world.z, 0.0f, 1e-5f);

  // The local pose is recomputed on leaving the parent, so the child neither jumps nor loses the
  // 90 degrees it had inherited.
  child->transform().setParent(nullptr);  // world pose kept
  EXPECT_NEAR(child->transform().position().x, 11.0f, 1e-5f);
  EXPECT_NEAR(child->transform().eulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace tarrow::test
