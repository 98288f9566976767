/*
 * Lets bodies fall, slide and jump in a small scene and checks which contact hooks each side
 * hears, how often, and what the contact data says. The tests build their scene with the fixture's
 * helpers, attach an EventRecorder before time runs, advance virtual time and then read what was
 * recorded. A recorder hears only what happens to its own object, so tests about both sides put
 * one on each.
 */
#include "platform/physics/PhysicsFixture.h"

namespace tarrow::testing {
namespace {

using ContactEventsTest = PhysicsFixture;

TEST_F(ContactEventsTest, LandingIsEnteredOnceByBothObjectsWithNormalsPointingAwayFromTheOther) {
  GameObject* floor = floorBox("Floor", Vec3(0, 0, 0));
  GameObject* b = ball("Ball", Vec3(0, 2, 0));
  auto* floorLog = floor->addComponent<EventRecorder>();
  auto* ballLog = b->addComponent<EventRecorder>();
  run(3.0);

  EXPECT_EQ(ballLog->events, std::vector<std::string>{"collision-enter Floor"});
  EXPECT_EQ(floorLog->events, std::vector<std::string>{"collision-enter Ball"});
  // The ball falls 1.5 m before its underside touches, which takes about half a second, so most of
  // the three seconds is spent resting. Both sides must count the same number of stays.
  EXPECT_GT(ballLog->collisionStays, 50);
  EXPECT_EQ(ballLog->collisionStays, floorLog->collisionStays);

  const Collision& onBall = ballLog->collisionEnters.front();
  ASSERT_FALSE(onBall.contacts.empty());
  EXPECT_NEAR(onBall.contacts[0].normal.y, 1.0f, 1e-3f);  // from the floor up toward the ball
  EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_EQ(onBall.contacts[0].thisCollider, b->getComponent<Collider>());
  // The floor has a collider but no Rigidbody, so the ball is told of no body on the other side,
  // while the floor is told of the ball's.
  EXPECT_EQ(onBall.rigidbody, nullptr);
  EXPECT_LT(onBall.relativeVelocity.y, 0.0f + 1e-3f) << "the ball came down onto the floor";

  const Collision& onFloor = floorLog->collisionEnters.front();
  EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.0f, 1e-3f);  // from the ball down toward the floor
  EXPECT_EQ(onFloor.rigidbody, b->getComponent<Rigidbody>());
  EXPECT_EQ(onFloor.gameObject, b);
}

TEST_F(ContactEventsTest, SideContactNormalPointsAlongTheWall) {
  GameObject* wall = app.createObject("Wall");
  wall->transform().setPosition(Vec3(2, 0, 0));
  wall->addComponent<BoxCollider>(Vec3(1, 10, 10));
  GameObject* b = ball("Ball", Vec3(0, 0, 0));
  auto* body = b->getComponent<Rigidbody>();
  // Without gravity the ball flies straight along x, so the contact normal has no reason to tilt.
  body->setUseGravity(false);
  body->setVelocity(Vec3(3, 0, 0));
  auto* log = b->addComponent<EventRecorder>();
  run(1.0);
  // An ASSERT, because the next line reads the first recorded contact and must not run on an empty
  // list.
  ASSERT_EQ(log->count("collision-enter Wall"), 1);
  EXPECT_NEAR(log->collisionEnters[0].contacts[0].normal.x, -1.0f, 1e-3f);
  // The wall is centred on 2 and 1 wide, so its face is at 1.5; with a radius of 0.5 the ball's
  // centre stops at about 1.0.
  EXPECT_LT(b->transform().position().x, 1.0f + 1e-2f);  // stopped by the wall's face at x = 1.5
}

TEST_F(ContactEventsTest, LeavingTheFloorExitsOnceOnBothSides) {
  GameObject* floor = floorBox("Floor", Vec3(0, 0, 0));
  // The centre is one radius above the floor's top, so the ball starts out touching it.
  GameObject* b = ball("Ball", Vec3(0, 0.5f, 0));
  auto* floorLog = floor->addComponent<EventRecorder>();
  auto* ballLog = b->addComponent<EventRecorder>();
  run(0.5);
  b->getComponent<Rigidbody>()->teleport(Vec3(0, 5, 0), maths::identity());
  // Long enough for the exit to be reported, but far too short to fall back from a height of 5 and
  // enter again.
  run(0.1);
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"collision-enter Floor", "collision-exit Floor"}));
  EXPECT_EQ(floorLog->events, (std::vector<std::string>{"collision-enter Ball", "collision-exit Ball"}));
}

TEST_F(ContactEventsTest, ContactNamesThePartOfABodyThatTouched) {
  floorBox("Floor", Vec3(0, 0, 0));
  GameObject* robot = app.createObject("Robot");
  robot->transform().setPosition(Vec3(0, 3, 0));
  // Without this the robot could topple and touch the floor with its head.
  robot->addComponent<Rigidbody>()->setFreezeRotation(true);
  auto* head = robot->addComponent<SphereCollider>(0.5f);
  head->setCenter(Vec3(0, 1.5f, 0));
  auto* feet = robot->addComponent<BoxCollider>(Vec3(1, 1, 1));
  auto* log = robot->addComponent<EventRecorder>();
  run(3.0);
  // One enter for the whole body, although it carries two colliders; the contacts inside name the
  // part.
  ASSERT_EQ(log->collisionEnters.size(), 1u);
  for (const auto& contact : log->collisionEnters[0].contacts) EXPECT_EQ(contact.thisCollider, feet);
  EXPECT_NE(head, nullptr);
  EXPECT_NEAR(robot->transform().position().y, 0.5f, 0.05f);
}

TEST_F(ContactEventsTest, KinematicAndStaticSolidsPassThroughEachOtherSilently) {
  GameObject* floor = floorBox("Floor", Vec3(0, 0, 0));
  GameObject* mover = app.createObject("Mover");
  mover->transform().setPosition(Vec3(-5, 0, 0));
  mover->addComponent<BoxCollider>(Vec3(1));
  mover->addComponent<Rigidbody>()->setKinematic(true);
  auto* log = mover->addComponent<EventRecorder>();
  auto* floorLog = floor->addComponent<EventRecorder>();
  for (int i = 0; i < 60; ++i) {
    // Moves from x = -5 to x = 5 in 60 steps. The box is centred on the level of the floor's top,
    // so its lower half is inside the floor all the way.
    mover->transform().translate(Vec3(10.0f / 60, 0, 0));
    app.step();
  }
  EXPECT_TRUE(log->events.empty());
  EXPECT_TRUE(floorLog->events.empty());
}

TEST_F(ContactEventsTest, DisabledComponentsHearNothingButTheirNeighboursDo) {
  floorBox("Floor", Vec3(0, 0, 0));
  GameObject* b = ball("Ball", Vec3(0, 1, 0));
  auto* deaf = b->addComponent<EventRecorder>();
  auto* listening = b->addComponent<EventRecorder>();
  // Both recorders sit on the same ball, so the silence of this one comes from being disabled and
  // not from a missing contact.
  deaf->setEnabled(false);
  run(1.0);
  EXPECT_TRUE(deaf->events.empty());
  EXPECT_EQ(listening->count("collision-enter Floor"), 1);
}

}  // namespace
}  // namespace tarrow::testing
