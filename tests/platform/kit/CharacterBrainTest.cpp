/*
 * Feeds touch axes and buttons into a full player character and checks what comes out at the far
 * end: the actor's motion, the brain's actions, the animator's parameters and the follow camera.
 * The brain reads its input source each frame, turns the stick into a direction relative to the
 * camera and passes orders to the actor, while the state component reports the result to the
 * animator. Axis values stay as set until a test changes them, so a stick has to be put back to
 * zero explicitly.
 */
#include "platform/kit/FollowCamera.h"
#include "platform/kit/KitFixture.h"

namespace tarrow::testing {
namespace {

using CharacterBrainTest = KitFixture;

TEST_F(CharacterBrainTest, JoystickMovesTheCharacterRelativeToTheCameraAndButtonsJumpAndDash) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character c = player("Player", Vec3(0, 0, 0));
  GameObject* camera = app.createObject("Camera");
  // Yawing 90 degrees turns the forward direction from +Z to +X, so stick forward should give
  // speed along x and none along z.
  camera->transform().setRotation(maths::angleAxis(90, Vec3(0, 1, 0)));  // looking along +X
  c.brain->cameraReference = camera;
  settle(c.actor);

  touch().setAxis("Vertical", 1.0f);  // stick forward: away from the camera
  run(1.0);
  EXPECT_NEAR(c.actor->planarVelocity().x, c.actor->walkSpeed, 0.1f);
  EXPECT_NEAR(c.actor->planarVelocity().z, 0.0f, 0.1f);

  touch().press("Dash");
  app.step();
  EXPECT_TRUE(c.brain->actions().dash) << "the dash action is set in the frame the button went down";
  app.step();
  EXPECT_FALSE(c.brain->actions().dash);
  touch().release("Dash");
  // Short enough to measure while the dash is still running, when the speed must exceed walking
  // speed.
  run(0.1);
  EXPECT_GT(glm::length(c.actor->planarVelocity()), c.actor->walkSpeed + 1.0f);

  touch().press("Jump");
  touch().release("Jump");
  run(0.3);
  EXPECT_GT(c.root->transform().position().y, 1.0f);

  touch().setAxis("Vertical", 0.0f);
  ASSERT_TRUE(app.runUntil([&] { return c.actor->isGrounded(); }, 3.0));
  run(0.5);
  EXPECT_NEAR(glm::length(c.actor->planarVelocity()), 0.0f, 0.05f);
}

TEST_F(CharacterBrainTest, DisabledBrainStopsTheCharacterWhateverTheControlsSay) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character c = player("Player", Vec3(0, 0, 0));
  settle(c.actor);
  touch().setAxis("Horizontal", 1.0f);
  run(0.5);
  ASSERT_GT(c.actor->planarVelocity().x, 5.0f);
  // The stick is still held at 1. Disabling must therefore clear the move order already given to
  // the actor, or the character would run on with the last one.
  c.brain->setEnabled(false);
  run(0.5);
  EXPECT_NEAR(glm::length(c.actor->planarVelocity()), 0.0f, 0.05f);
  EXPECT_FALSE(c.brain->actions().jump);
}

TEST_F(CharacterBrainTest, AMirroredCopyReadsTheJetPackItWasGivenUntilItsOwnControlsSpeak) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character copy = character("Copy", Vec3(0, 0, 0));  // no input source: it follows a stream
  auto* brain = app.createObject("Brain", copy.root)->addComponent<CharacterBrain>();
  Character idle = player("Idle", Vec3(5, 0, 0));
  idle.brain->setEnabled(false);  // a remote copy's brain sleeps
  run(0.1);
  // Neither brain is taking input, one for lack of a source and one because it is disabled, so the
  // value given from outside has to survive the frames that follow.
  brain->setJetPack(true);
  idle.brain->setJetPack(true);
  run(0.2);
  EXPECT_TRUE(brain->actions().jetPack);
  EXPECT_TRUE(idle.brain->actions().jetPack);
  brain->setJetPack(false);
  run(0.1);
  EXPECT_FALSE(brain->actions().jetPack);

  // Once enabled, the brain reads its source again and the released control overwrites the true it
  // was given.
  idle.brain->setEnabled(true);  // its own (released) controls now say otherwise
  run(0.1);
  EXPECT_FALSE(idle.brain->actions().jetPack);
}

TEST_F(CharacterBrainTest, StateDrivesTheAnimatorAndCarriesTheAnimationSet) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character c = player("Player", Vec3(0, 0, 0));
  c.state->setAnimationSet("ninja");
  EXPECT_EQ(c.animator->animationSet(), "ninja");
  settle(c.actor);

  touch().setAxis("Vertical", 1.0f);
  run(1.0);
  EXPECT_NEAR(c.animator->getFloat("PlanarSpeed"), c.actor->walkSpeed, 0.1f);
  EXPECT_NEAR(c.animator->getFloat("VerticalAxis"), 1.0f, 0.01f) << "the character faces where it runs";
  EXPECT_NEAR(c.animator->getFloat("HorizontalAxis"), 0.0f, 0.01f);
  EXPECT_TRUE(c.animator->getBool("Grounded"));
  EXPECT_TRUE(c.animator->getBool("Stable"));
  // Compared exactly: on the ground Height is 0 even if the feet rest a little off the floor.
  EXPECT_EQ(c.animator->getFloat("Height"), 0.0f);

  touch().press("Jump");
  run(0.25);
  EXPECT_FALSE(c.animator->getBool("Grounded"));
  EXPECT_GT(c.animator->getFloat("VerticalSpeed"), 0.0f);
  EXPECT_GT(c.animator->getFloat("Height"), 0.5f);
  // The floor's top is at y = 0, so the height above ground should match the root's own y.
  EXPECT_NEAR(c.animator->getFloat("Height"), c.root->transform().position().y, 0.1f);
}

TEST_F(CharacterBrainTest, FollowCameraOrbitsItsTargetAtItsYawSpeedAndKeepsOutOfWalls) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character c = player("Player", Vec3(0, 0, 0));
  auto* camera = app.createObject("Camera")->addComponent<FollowCamera>();
  camera->setTarget(c.root);
  camera->setAngles(0, 0);
  camera->yawSpeed = 90;
  app.step();
  // Computed once and reused below, which holds because the character gets no move order.
  Vec3 focus = c.root->transform().position() + Vec3(0, camera->focusHeight, 0);
  EXPECT_NEAR(glm::distance(camera->transform().position(), focus), camera->distance, 1e-3f);
  EXPECT_NEAR(camera->transform().position().z, focus.z - camera->distance, 1e-3f);  // behind, facing +Z

  touch().setAxis("LookX", 1.0f);
  run(1.0);
  // Full stick for one second at 90 degrees a second; the tolerance of 2 leaves room for one
  // frame, 1.5 degrees.
  EXPECT_NEAR(camera->yaw(), 90.0f, 2.0f);
  touch().setAxis("LookX", 0.0f);
  app.step();
  EXPECT_NEAR(camera->transform().position().x, focus.x - camera->distance, 0.1f);

  GameObject* wall = app.createObject("Wall");
  // The wall fills x from -3.25 to -2.75, between the character and the camera behind it, so the
  // camera must end up on the near side of -2.75.
  wall->transform().setPosition(Vec3(-3, 1, 0));
  wall->addComponent<BoxCollider>(Vec3(0.5f, 6, 6));
  app.step();
  EXPECT_GT(camera->transform().position().x, -2.75f) << "pulled in front of the wall";

  // Clamped as it is set, with no frame needed.
  camera->setAngles(0, 500);
  EXPECT_EQ(camera->pitch(), camera->maxPitch);
}

}  // namespace
}  // namespace tarrow::testing
