/*
 * Drops, pushes, spins and moves bodies in a simulated world, then compares the transform the game
 * sees with the state the body reports. Two clocks are in play: run() and app.step() advance the
 * whole app, while world().step() advances physics alone by one step of 0.02 s. A test that needs
 * an exact speed or position first lets the app take a step, so that the body joins the world, and
 * then steps the world by hand. Tolerances are wide where contact or friction decides the result
 * and tight where plain arithmetic does.
 */
#include <cmath>

#include "platform/physics/PhysicsFixture.h"

namespace tarrow::testing {
namespace {

using RigidbodyTest = PhysicsFixture;

TEST_F(RigidbodyTest, BallFallsAndRestsOnTheFloorWithTheTransformFollowing) {
  floorBox("Floor", Vec3(0, 0, 0));
  GameObject* b = ball("Ball", Vec3(0, 3, 0));
  run(0.5);
  EXPECT_LT(b->transform().position().y, 3.0f - 0.5f);  // fell under gravity
  run(2.5);
  auto* body = b->getComponent<Rigidbody>();
  // The ball comes to rest with its centre one radius, 0.5, above the floor's top at y 0.
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
  // Body and transform must agree far more closely than the resting height is known, since one is
  // copied from the other.
  EXPECT_NEAR(body->position().y, b->transform().position().y, 1e-5f);
  EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, WithoutGravityABodyKeepsItsVelocity) {
  GameObject* b = ball("Ball", Vec3(0, 5, 0));
  auto* body = b->getComponent<Rigidbody>();
  body->setUseGravity(false);
  body->setVelocity(Vec3(2, 0, 0));
  run(1.0);
  // 2 units/s for 1 s gives 2. One physics step is worth 0.04, so the tolerance of 0.05 allows for
  // a step more or less.
  EXPECT_NEAR(b->transform().position().x, 2.0f, 0.05f);
  EXPECT_NEAR(b->transform().position().y, 5.0f, 1e-4f);
}

struct ForceCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* name;
  ForceMode mode;
  float mass;
  float expectedSpeed;  // after one physics step with a push of 10 along X
};

// PhysicsFixture is already a ::testing::Test, so the parameter comes in through the interface
// alone; TestWithParam would bring a second Test base.
class ForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, PushOfTenChangesTheVelocityAsTheModeSays) {
  const ForceCase& c = GetParam();
  GameObject* b = ball("Ball", Vec3(0, 5, 0));
  auto* body = b->getComponent<Rigidbody>();
  body->setUseGravity(false);
  body->setMass(c.mass);
  app.step();  // the body joins the world
  body->addForce(Vec3(10, 0, 0), c.mode);
  // The world is stepped directly because a frame of 1/60 s is shorter than a physics step of 0.02
  // s and so may hold no step.
  world().step();
  EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-3f);
  // Nothing is pushed this time. A Force left over from the step before would raise the speed from
  // 0.1 to 0.2.
  world().step();  // continuous forces last one step only
  EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-3f);
}

// Mass 2 separates the modes that divide by mass from those that do not, and the factor 0.02 marks
// those that act over time. A push of 10 gives 0.1 as Force, 0.2 as Acceleration, 5 as Impulse and
// 10 as VelocityChange.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 2.0f, 10.0f / 2.0f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 2.0f, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 2.0f, 5.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 2.0f, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, RelativeTorqueTurnsAboutTheBodysOwnAxisUpToItsMaximumSpin) {
  GameObject* b = ball("Spinner", Vec3(0, 5, 0));
  b->transform().setRotation(maths::angleAxis(90, Vec3(0, 0, 1)));  // local Y now points along -X
  auto* body = b->getComponent<Rigidbody>();
  body->setUseGravity(false);
  // Without drag nothing eats into the spin, so it can be compared with the maximum to within
  // 0.001.
  body->setAngularDrag(0);
  body->setMaxAngularVelocity(3.0f);
  for (int i = 0; i < 100; ++i) {
    // A torque lasts one step, so it is given again before each of the 100 steps.
    body->addRelativeTorque(Vec3(0, 5, 0));
    world().step();
  }
  Vec3 spin = body->angularVelocity();
  EXPECT_NEAR(glm::length(spin), 3.0f, 1e-3f);
  // The sign and axis tell local from world torque: taken in world space, the same push would spin
  // the ball about +Y and leave x at 0.
  EXPECT_NEAR(spin.x, -3.0f, 1e-2f);
}

TEST_F(RigidbodyTest, MovingTheTransformOfADynamicBodyMovesTheBody) {
  floorBox("Floor", Vec3(0, 0, 0));
  GameObject* b = ball("Ball", Vec3(0, 0.5f, 0));
  run(0.2);
  // Written from outside between steps, this position has to win over the pose the body holds, not
  // be overwritten by it.
  b->transform().setPosition(Vec3(5, 0.5f, 5));
  run(0.2);
  EXPECT_NEAR(b->getComponent<Rigidbody>()->position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(b->transform().position().z, 5.0f, 1e-3f);
}

TEST_F(RigidbodyTest, ColliderOnNoBodyFollowsItsParentsTransformAndScale) {
  // A floor with no body stands still until its transform (here its parent's) moves.
  GameObject* ground = app.createObject("Ground");
  GameObject* floor = floorBox("Floor", Vec3(0, 0, 0), Vec3(4, 1, 4));
  floor->transform().setParent(ground);
  GameObject* b = ball("Ball", Vec3(0, 0.5f, 0));
  run(0.5);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);

  // The floor is 4 wide, so it now covers x from 8 to 12 and leaves nothing under the ball at x 0.
  ground->transform().setPosition(Vec3(10, 0, 0));  // the floor slides from under the ball
  run(0.5);
  EXPECT_LT(b->transform().position().y, -0.5f);
  auto hit = world().raycast(Vec3(10, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), floor);

  // x 17 lies beyond the floor's edge at 12. Scaled by 4 the half width becomes 8, the floor
  // reaches from 2 to 18, and the same ray hits.
  EXPECT_FALSE(world().raycast(Vec3(17, 5, 0), Vec3(0, -1, 0), 10));
  ground->transform().setLocalScale(Vec3(4, 1, 1));  // four times as wide, still centred
  // The collider takes up the new scale during a step, so the ray has to be cast after it.
  app.step();
  hit = world().raycast(Vec3(17, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicPlatformMovedByItsTransformCarriesWhatStandsOnIt) {
  GameObject* platform = floorBox("Platform", Vec3(0, 0, 0), Vec3(4, 0.5f, 4));
  auto* kinematic = platform->addComponent<Rigidbody>();
  kinematic->setKinematic(true);
  GameObject* crate = app.createObject("Crate");
  crate->transform().setPosition(Vec3(0, 0.5f, 0));
  crate->addComponent<BoxCollider>(Vec3(1));
  crate->addComponent<Rigidbody>();
  // Lets the crate settle, so that the slide starts from a standing contact.
  run(0.5);
  // The platform slides toward +X at 2 units/s by its transform only.
  for (int i = 0; i < 60; ++i) {
    platform->transform().translate(Vec3(2.0f / 60, 0, 0));
    app.step();
  }
  EXPECT_NEAR(platform->transform().position().x, 2.0f, 1e-3f);
  // The speed is worked out from how far the transform moved. Frames of 1/60 s and steps of 0.02 s
  // do not line up, so the bound is well under the true 2.
  EXPECT_GT(kinematic->velocity().x, 1.0f);
  EXPECT_GT(crate->transform().position().x, 1.0f);  // friction took the crate along
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicBodyIsNotPushedAndComesBackToLifeWhenDynamic) {
  GameObject* b = ball("Ball", Vec3(0, 5, 0));
  auto* body = b->getComponent<Rigidbody>();
  body->setKinematic(true);
  run(0.5);
  EXPECT_FLOAT_EQ(b->transform().position().y, 5.0f);
  body->addForce(Vec3(0, 1000, 0), ForceMode::Impulse);  // ignored
  // The impulse must be gone by now: had it been stored, the ball would shoot up from here instead
  // of falling.
  body->setKinematic(false);
  run(0.5);
  EXPECT_LT(b->transform().position().y, 4.0f);
}

TEST_F(RigidbodyTest, MovePositionOnAKinematicBodyArrivesAfterTheNextStep) {
  GameObject* b = ball("Mover", Vec3(0, 5, 0));
  auto* body = b->getComponent<Rigidbody>();
  body->setKinematic(true);
  app.step();
  body->movePosition(Vec3(0.1f, 5, 0));
  // The move is a request that waits for the next step, so the transform still shows the old
  // place.
  EXPECT_FLOAT_EQ(b->transform().position().x, 0.0f);
  world().step();
  EXPECT_FLOAT_EQ(b->transform().position().x, 0.1f);
  // The speed is the distance over the step: 0.1 / 0.02 = 5.
  EXPECT_NEAR(body->velocity().x, 0.1f / 0.02f, 1e-2f);
}

TEST_F(RigidbodyTest, TeleportPlacesAtOnceAndKeepsTheVelocity) {
  GameObject* b = ball("Ball", Vec3(0, 5, 0));
  auto* body = b->getComponent<Rigidbody>();
  body->setUseGravity(false);
  body->setVelocity(Vec3(1, 0, 0));
  app.step();
  body->teleport(Vec3(10, 10, 10), maths::angleAxis(90, Vec3(0, 1, 0)));
  // Compared exactly and with no step in between, because a teleport writes the transform at once.
  EXPECT_EQ(b->transform().position(), Vec3(10, 10, 10));
  world().step();
  // One step at 1 unit/s adds 0.02 along world X. The quarter turn about Y does not turn the
  // velocity with it.
  EXPECT_NEAR(b->transform().position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(maths::angle(b->transform().rotation(), maths::angleAxis(90, Vec3(0, 1, 0))), 0.0f, 0.1f);
}

TEST_F(RigidbodyTest, ChildCollidersMakeOneBodyWithTheParent) {
  floorBox("Floor", Vec3(0, 0, 0));
  GameObject* dumbbell = app.createObject("Dumbbell");
  dumbbell->transform().setPosition(Vec3(0, 3, 0));
  dumbbell->addComponent<Rigidbody>();
  for (float x : {-1.0f, 1.0f}) {
    GameObject* end = app.createObject("End", dumbbell);
    end->transform().setLocalPosition(Vec3(x, 0, 0));
    end->addComponent<BoxCollider>(Vec3(0.5f));
  }
  run(3.0);
  // Both ends land: the whole resting height is the half size of the boxes.
  EXPECT_NEAR(dumbbell->transform().position().y, 0.25f, 0.05f);
  // The floor has no Rigidbody and the two ends belong to their parent's body, which leaves one.
  EXPECT_EQ(world().bodyCount(), 1u);
}

TEST_F(RigidbodyTest, AWorldIsMadePerSceneAndKeptObjectsJoinTheNextOne) {
  app.scenes().add("a", [](App& a) {
    GameObject* floor = a.createObject("Floor");
    floor->addComponent<BoxCollider>(Vec3(20, 1, 20));
  });
  app.scenes().add("b", [](App& a) {
    GameObject* floor = a.createObject("Floor");
    floor->transform().setPosition(Vec3(0, -10.5f, 0));
    floor->addComponent<BoxCollider>(Vec3(20, 1, 20));
  });
  app.scenes().load("a");
  GameObject* b = ball("Keeper", Vec3(0, 2, 0));
  // Has to come before the next load, which would otherwise take the ball away with scene "a".
  app.dontDestroyOnLoad(b);
  run(2.0);
  // This floor is centred on y 0 and 1 thick, so its top is at 0.5 and the ball rests at 1.0. In
  // scene "b" the top is at -10, hence -9.5.
  EXPECT_NEAR(b->transform().position().y, 1.0f, 0.05f);
  app.scenes().load("b");
  run(3.0);
  EXPECT_NEAR(b->transform().position().y, -9.5f, 0.05f);
  // The ball and the floor of "b". A third would mean that the floor of "a" had outlived its
  // scene.
  EXPECT_EQ(world().colliderCount(), 2u);
}

}  // namespace
}  // namespace tarrow::testing
