// What the desktop window takes from the scene: the current camera and the lights.
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"

namespace tarrow::test {
namespace {

TEST(SceneView, TheWindowDrawsFromTheDeepestNewestCameraThatIsOn) {
  App app;
  EXPECT_EQ(Camera::current(app), nullptr);
  auto* waiting = app.createObject("Start_Cam")->addComponent<Camera>();
  EXPECT_EQ(Camera::current(app), waiting);

  GameObject* own = app.createObject("my_cam");
  own->setActive(false);
  auto* player = own->addComponent<Camera>();
  EXPECT_EQ(Camera::current(app), waiting);
  own->setActive(true);  // the local player shows its own camera
  EXPECT_EQ(Camera::current(app), player);
  auto* overlay = app.createObject("Overlay")->addComponent<Camera>();
  overlay->depth = -1;
  EXPECT_EQ(Camera::current(app), player) << "a lower depth does not take over";
  own->setActive(false);
  EXPECT_EQ(Camera::current(app), waiting);
}

TEST(SceneView, ALightShinesAlongItsObjectsForward) {
  App app;
  GameObject* sun = app.createObject("directLight");
  sun->transform().setRotation(maths::fromEuler({90, 0, 0}));  // pointing straight down
  auto* light = sun->addComponent<Light>();
  EXPECT_EQ(light->intensity, 1.0f);
  EXPECT_EQ(light->shadows, LightShadows::None);
  EXPECT_NEAR(light->direction().y, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace tarrow::test
