/*
 * Checks the step from a world of game objects to what a frame needs: the items to draw, the
 * camera's pose, the sun and the pixel a world point lands on. The tests place objects in the
 * fixture's App, collect the draw items and push points of the unit shape through an item's model
 * matrix, so sizes and positions are compared as plain numbers without a window. The collected
 * items also go to findCamera, which needs them to frame the scene when there is no camera. A
 * frame is stepped just where the follow camera has to place itself first.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/FollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SceneView.h"

namespace tarrow::render {
namespace {

struct SceneViewTest : ::testing::Test {
  App app;

  // An empty mesh name leaves the choice of shape to the collider. The renderer is returned so
  // that a test can go on to add a collider or switch the object off.
  Renderer* drawn(const std::string& name, const Vec3& at, std::string mesh = {}) {
    GameObject* o = app.createObject(name);
    o->transform().setPosition(at);
    auto* r = o->addComponent<Renderer>();
    r->setMesh(std::move(mesh));
    return r;
  }
  // Gives the first item of that object, which for a character of several parts is its body, or
  // null when there is none. The pointer leads into the vector and lasts no longer than it.
  const DrawItem* item(const std::vector<DrawItem>& items, const std::string& name) {
    for (auto& i : items)
      if (i.object->name() == name) return &i;
    return nullptr;
  }
  // The world position of a point of the unit shape.
  static Vec3 at(const DrawItem& i, const Vec3& unit) { return Vec3(i.model * glm::vec4(unit, 1.0f)); }
};

TEST_F(SceneViewTest, ShapesComeFromTheMeshNameElseTheColliderAtTheObjectsScale) {
  auto* crate = drawn("Crate", Vec3(0, 1, 0));
  crate->gameObject().addComponent<BoxCollider>(Vec3(2, 1, 4))->setCenter(Vec3(0, 0.5f, 0));
  crate->gameObject().transform().setLocalScale(Vec3(2, 1, 1));
  crate->material().color = {1, 0, 0, 1};
  drawn("Ball", Vec3(5, 0, 0))->gameObject().addComponent<SphereCollider>(0.75f);
  drawn("Runner", Vec3(-5, 0, 0))->gameObject().addComponent<CapsuleCollider>(0.5f, 3.0f);
  drawn("Named", Vec3(0, 0, 9), "Sphere")->gameObject().addComponent<BoxCollider>(Vec3(3));
  drawn("Bare", Vec3(0, 0, -9));
  drawn("Pad", Vec3(0, -0.5f, 6), "cube")->gameObject().addComponent<BoxCollider>(Vec3(16, 1, 16));
  drawn("Model", Vec3(3, 0, 0), "character");

  auto items = collectDrawItems(app.world());
  // Seven objects are placed; one item for each would give exactly 7, so the character must add
  // more than one.
  ASSERT_GT(items.size(), 7u) << "six shapes and a character of several parts";
  const DrawItem* c = item(items, "Crate");
  EXPECT_EQ(c->shape, Shape::Box);
  EXPECT_EQ(c->color, Color::red());
  EXPECT_NEAR(at(*c, Vec3(0.5f, 0.5f, 0.5f)).x, 2.0f, 1e-4f) << "size 2 at scale 2: half-width 2";
  EXPECT_NEAR(at(*c, Vec3(0.5f, 0.5f, 0.5f)).y, 2.0f, 1e-4f) << "centre 0.5 above the origin at y 1, half-height 0.5";
  // Size 4 at scale 1: half-depth 2.
  EXPECT_NEAR(at(*c, Vec3(0.5f, 0.5f, 0.5f)).z, 2.0f, 1e-4f);
  EXPECT_EQ(item(items, "Ball")->shape, Shape::Sphere);
  // The unit sphere has radius 0.5, so its edge lands at 5 + 0.75.
  EXPECT_NEAR(at(*item(items, "Ball"), Vec3(0.5f, 0, 0)).x, 5.75f, 1e-4f);
  const DrawItem* r = item(items, "Runner");
  EXPECT_EQ(r->shape, Shape::Capsule);
  // Height over diameter: 3 / (2 × 0.5).
  EXPECT_FLOAT_EQ(r->capsuleAspect, 3.0f);
  EXPECT_EQ(item(items, "Named")->shape, Shape::Sphere) << "a named mesh wins over the collider";
  // The collider's size of 3 would have put this point at 1.5.
  EXPECT_NEAR(at(*item(items, "Named"), Vec3(0.5f, 0, 0)).x, 0.5f, 1e-4f) << "and keeps its unit size";
  // Half of 16. The mesh name is in lower case here and still counts as a box.
  EXPECT_NEAR(at(*item(items, "Pad"), Vec3(0.5f, 0.5f, 0.5f)).x, 8.0f, 1e-4f)
      << "a mesh of the collider's own shape takes the collider's size";
  // With neither a mesh name nor a collider, a box is the last resort.
  EXPECT_EQ(item(items, "Bare")->shape, Shape::Box);
  const DrawItem* m = item(items, "Model");
  EXPECT_EQ(m->shape, Shape::Capsule) << "a character model is a round body first, not a cube";
  EXPECT_GT(m->capsuleAspect, 1.2f);
  // The unit capsule is 1 wide and capsuleAspect tall, so half the aspect below its centre is its
  // lowest point.
  EXPECT_NEAR(at(*m, Vec3(0, -0.5f * m->capsuleAspect, 0)).y, 0.0f, 0.05f) << "standing on its origin";
  int parts = 0;
  for (auto& i : items) parts += i.object->name() == "Model";
  // One body, two eyes, a mouth, two hands and two feet make 8.
  EXPECT_GE(parts, 8) << "a body, eyes, a mouth, hands and feet";
}

TEST_F(SceneViewTest, OnlyActiveObjectsWithAnEnabledRendererAreDrawn) {
  drawn("Shown", Vec3(0));
  drawn("Hidden", Vec3(0))->gameObject().setActive(false);
  drawn("Off", Vec3(0))->setEnabled(false);
  GameObject* parent = app.createObject("Parent");
  drawn("Child", Vec3(0))->gameObject().transform().setParent(parent);
  // The child's own flag stays on, so it must be left out because of its parent.
  parent->setActive(false);
  app.createObject("NoRenderer")->addComponent<BoxCollider>();
  // No frame runs between destroy and the collection, so an object must drop out as soon as it is
  // marked for destruction.
  app.destroy(&drawn("Doomed", Vec3(0))->gameObject());
  auto items = collectDrawItems(app.world());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].object->name(), "Shown");
}

TEST_F(SceneViewTest, TheFollowCameraDrivesTheViewAndPointsBehindItAreNotProjected) {
  GameObject* target = &drawn("Target", Vec3(0, 0, 10))->gameObject();
  auto* camera = app.createObject("Main Camera")->addComponent<FollowCamera>();
  camera->setTarget(target);
  // With both angles at 0 the camera stands on the -Z side of the target and looks along +Z.
  camera->setAngles(0, 0);
  app.step();  // LateUpdate places the camera behind the target
  auto items = collectDrawItems(app.world());
  CameraPose pose = findCamera(app, items);
  EXPECT_EQ(pose.position, camera->transform().position());
  // The aspect must match the window used below: 1280 / 720 is 16 / 9.
  Mat4 vp = viewProjection(pose, 16.0f / 9.0f);
  Vec2 size(1280, 720);
  // The camera aims at focusHeight above the target's origin, so this point belongs in the middle
  // of the window, at 640, 360.
  auto focus = projectToWindow(vp, Vec3(0, camera->focusHeight, 10), size);
  ASSERT_TRUE(focus);
  EXPECT_NEAR(focus->x, 640, 1);
  EXPECT_NEAR(focus->y, 360, 1);
  auto right = projectToWindow(vp, Vec3(1, camera->focusHeight, 10), size);
  auto up = projectToWindow(vp, Vec3(0, camera->focusHeight + 1, 10), size);
  EXPECT_GT(right->x, focus->x) << "+X is to the right on screen";
  // Window y grows downwards, so a higher point has the smaller y.
  EXPECT_LT(up->y, focus->y) << "+Y is up on screen";
  // Without this check the perspective divide would mirror a point behind the camera back onto the
  // screen.
  EXPECT_FALSE(projectToWindow(vp, pose.position - Vec3(0, 0, 5), size)) << "behind the camera";
}

TEST_F(SceneViewTest, TheSunShinesAlongTheDirectionalLightObjectWhileItIsShown) {
  GameObject* sun = app.createObject(kSunObjectName);
  // A pitch of 90 degrees turns the forward axis from +Z to -Y.
  sun->transform().setEulerAngles(Vec3(90, 0, 0));  // pitched straight down
  Vec3 down = findSun(app).direction;
  EXPECT_NEAR(down.y, -1.0f, 1e-4f);
  sun->setActive(false);
  Vec3 fallback = findSun(app).direction;
  EXPECT_LT(fallback.y, -0.5f) << "without it, still from above";
  // The fallback has to differ from straight down, or the test could not tell whether the hidden
  // sun was still being used.
  EXPECT_GT(glm::length(fallback - down), 0.1f);

  GameObject* lamp = app.createObject("Lamp");  // a Light component wins, with its colour and strength
  // A yaw of 90 degrees turns the forward axis from +Z to +X.
  lamp->transform().setEulerAngles(Vec3(0, 90, 0));
  auto* light = lamp->addComponent<Light>();
  light->intensity = 0.5f;
  light->color = Vec3(1, 0.5f, 0);
  Sun lit = findSun(app);
  EXPECT_NEAR(lit.direction.x, 1.0f, 1e-4f);
  // The intensity is folded into the colour: (1, 0.5, 0) × 0.5.
  EXPECT_EQ(lit.color, Vec3(0.5f, 0.25f, 0));
}

TEST_F(SceneViewTest, TheScenesCurrentCameraWinsOverTheFollowCamera) {
  // Created before the other camera, so taking the first one found would give the wrong pose.
  app.createObject("Main Camera")->addComponent<FollowCamera>();
  GameObject* eye = app.createObject("Start_Cam");
  eye->transform().setPosition(Vec3(0, 12, -14));
  auto* camera = eye->addComponent<Camera>();
  camera->fieldOfView = 40.0f;
  // No items are needed, since a camera in the scene settles the view without framing anything.
  CameraPose pose = findCamera(app, {});
  EXPECT_EQ(pose.position, Vec3(0, 12, -14));
  EXPECT_EQ(pose.fieldOfViewDegrees, 40.0f);
  ASSERT_TRUE(pose.background);
  EXPECT_FLOAT_EQ(pose.background->b, camera->background.z);
}

TEST_F(SceneViewTest, WithoutACameraTheViewTakesInTheWholeScene) {
  drawn("A", Vec3(-10, 0, 0));
  drawn("B", Vec3(10, 0, 30));
  auto items = collectDrawItems(app.world());
  // With no camera in the world, the pose has to be worked out from the items themselves.
  CameraPose pose = findCamera(app, items);
  Mat4 vp = viewProjection(pose, 16.0f / 9.0f);
  for (const Vec3& p : {Vec3(-10, 0, 0), Vec3(10, 0, 30)}) {
    auto s = projectToWindow(vp, p, Vec2(1280, 720));
    // The result is empty for a point behind the camera, so it is checked before its coordinates
    // are read.
    ASSERT_TRUE(s);
    EXPECT_GT(s->x, 0);
    EXPECT_LT(s->x, 1280);
    EXPECT_GT(s->y, 0);
    EXPECT_LT(s->y, 720);
  }
}

}  // namespace
}  // namespace tarrow::render
