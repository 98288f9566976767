/*
 * Moves bodies and volumes through one another and compares the enter and exit events each side
 * hears with a complete expected list, so an extra, missing or misplaced event fails the test. An
 * EventRecorder on an object writes down each event with the name of the other object, and counts
 * the repeated stays apart from the list. Recorders are added before the first run(), because an
 * overlap that exists from the start is reported as soon as the world steps. Gravity is turned
 * off, or the body made kinematic, where a body has to stay inside a volume.
 */
#include "platform/physics/PhysicsFixture.h"

namespace tarrow::testing {
namespace {

using TriggerEventsTest = PhysicsFixture;

TEST_F(TriggerEventsTest, BodyFallingThroughAVolumeEntersAndExitsOnceOnBothSides) {
  GameObject* zone = volume("Zone", Vec3(0, 0, 0), Vec3(4, 1, 4));
  GameObject* b = ball("Ball", Vec3(0, 2, 0), 0.25f);
  auto* zoneLog = zone->addComponent<EventRecorder>();
  auto* ballLog = b->addComponent<EventRecorder>();
  // Free fall covers about 2.4 units in 0.7 s, which puts the ball near y -0.4: inside the volume,
  // and not yet through it.
  run(0.7);
  EXPECT_EQ(ballLog->events, std::vector<std::string>{"trigger-enter Zone"});
  run(1.3);
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"trigger-enter Zone", "trigger-exit Zone"}));
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger-enter Ball", "trigger-exit Ball"}));
  // Stays repeat while the overlap lasts, so they are counted here and kept out of the event list.
  EXPECT_GT(zoneLog->triggerStays, 0);
  EXPECT_LT(b->transform().position().y, -2.0f);  // a volume does not hold anything up
}

TEST_F(TriggerEventsTest, FloorSwitchedToTriggerUnderABodyLetsItFallThroughWithEachEventOnce) {
  GameObject* floor = floorBox("Floor", Vec3(0, 0, 0), Vec3(4, 1, 4));
  GameObject* b = ball("Ball", Vec3(0, 0.5f, 0), 0.5f);
  auto* floorLog = floor->addComponent<EventRecorder>();
  auto* ballLog = b->addComponent<EventRecorder>();
  // The contact has to be reported before the switch, or there would be no collision to end.
  run(0.5);
  floor->getComponent<Collider>()->setTrigger(true);
  run(2.0);
  // The pair changes its kind, so the collision ends before the trigger overlap begins. Both sides
  // hear the events in this same order.
  const std::vector<std::string> expected{"collision-enter Floor", "collision-exit Floor", "trigger-enter Floor",
                                          "trigger-exit Floor"};
  EXPECT_EQ(ballLog->events, expected);
  EXPECT_EQ(floorLog->events, (std::vector<std::string>{"collision-enter Ball", "collision-exit Ball",
                                                        "trigger-enter Ball", "trigger-exit Ball"}));
  EXPECT_LT(b->transform().position().y, -3.0f);
}

TEST_F(TriggerEventsTest, DisablingAVolumeEndsTheOverlapAndEnablingItStartsANewOne) {
  GameObject* zone = volume("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
  GameObject* b = ball("Ball", Vec3(0, 0, 0));
  b->getComponent<Rigidbody>()->setUseGravity(false);
  auto* ballLog = b->addComponent<EventRecorder>();
  run(0.2);
  auto* box = zone->getComponent<Collider>();
  box->setEnabled(false);
  // No step has run since the volume was disabled: the exit is sent from within setEnabled()
  // itself.
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"trigger-enter Zone", "trigger-exit Zone"}));
  run(0.2);
  box->setEnabled(true);
  run(0.2);
  // Enabling counts as a new overlap although the ball never moved, so there is a second enter
  // while the exits stay at one.
  EXPECT_EQ(ballLog->count("trigger-enter Zone"), 2);
  EXPECT_EQ(ballLog->count("trigger-exit Zone"), 1);
}

TEST_F(TriggerEventsTest, SwitchingTheBodyInsideAVolumeToTriggerAndBackKeepsTheOverlap) {
  volume("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
  GameObject* b = ball("Ball", Vec3(0, 0, 0));
  b->getComponent<Rigidbody>()->setUseGravity(false);
  auto* ballLog = b->addComponent<EventRecorder>();
  run(0.2);
  auto* sphere = b->getComponent<Collider>();
  // A solid ball in a volume already makes a trigger pair, and it still does when both are
  // triggers. The kind of the pair does not change, so neither switch may send an exit or a new
  // enter.
  sphere->setTrigger(true);
  run(0.2);
  sphere->setTrigger(false);
  run(0.2);
  EXPECT_EQ(ballLog->events, std::vector<std::string>{"trigger-enter Zone"});
}

TEST_F(TriggerEventsTest, DestroyingABodyInsideAVolumeTellsTheVolume) {
  GameObject* zone = volume("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
  GameObject* b = ball("Ball", Vec3(0, 0, 0));
  b->getComponent<Rigidbody>()->setUseGravity(false);
  auto* zoneLog = zone->addComponent<EventRecorder>();
  run(0.2);
  app.destroy(b);
  run(0.2);
  // The exit still carries the name of the destroyed object.
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger-enter Ball", "trigger-exit Ball"}));
  // A pair left behind would go on referring to a collider that is gone.
  EXPECT_EQ(world().activePairCount(), 0u);
}

TEST_F(TriggerEventsTest, KinematicVolumeSweepingOverStaticCollidersReportsThem) {
  GameObject* wall = app.createObject("Wall");
  wall->transform().setPosition(Vec3(0, 0, -5));
  wall->addComponent<BoxCollider>(Vec3(10, 2, 1));
  GameObject* mover = volume("Mover", Vec3(0, 0, 0), Vec3(1));
  // The wall has no body, so it is the mover's kinematic one that lets the two be reported.
  mover->addComponent<Rigidbody>()->setKinematic(true);
  auto* log = mover->addComponent<EventRecorder>();
  // 120 frames of 7/60 carry the mover 14 units. The wall fills z from -5.5 to -4.5 and the mover
  // is 1 deep, so they touch from about z -4 until z -6, and the sweep ends well past that.
  for (int i = 0; i < 120; ++i) {
    mover->transform().translate(Vec3(0, 0, -7.0f / 60));  // toward -Z, through the wall
    app.step();
  }
  EXPECT_EQ(log->events, (std::vector<std::string>{"trigger-enter Wall", "trigger-exit Wall"}));
}

TEST_F(TriggerEventsTest, TwoStaticVolumesNeverMeet) {
  GameObject* a = volume("A", Vec3(0, 0, 0), Vec3(2));
  // The two cubes overlap deeply, 0.5 apart at a size of 2, so the silence comes from neither
  // having a body and not from distance.
  volume("B", Vec3(0.5f, 0, 0), Vec3(2));
  auto* log = a->addComponent<EventRecorder>();
  run(0.2);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(TriggerEventsTest, VolumeOnAChildOfABodyMovesWithItAndReportsToBothObjects) {
  GameObject* player = ball("Player", Vec3(0, 0, 0));
  player->getComponent<Rigidbody>()->setUseGravity(false);
  GameObject* fist = app.createObject("Fist", player);
  fist->transform().setLocalPosition(Vec3(0, 0, 1));
  fist->addComponent<BoxCollider>(Vec3(0.3f))->setTrigger(true);
  auto* fistLog = fist->addComponent<EventRecorder>();
  auto* playerLog = player->addComponent<EventRecorder>();

  // The target spans z 0.7 to 1.3, in the fist's lane. In 3 s at 3 units/s the fist goes from x 0
  // to 9 and so passes fully over x 6.
  GameObject* target = ball("Target", Vec3(6, 0, 1), 0.3f);
  target->getComponent<Rigidbody>()->setKinematic(true);
  player->getComponent<Rigidbody>()->setVelocity(Vec3(3, 0, 0));
  run(3.0);
  // The fist crosses the target; the player's own sphere (at z = 0) passes beside it.
  EXPECT_EQ(fistLog->events, (std::vector<std::string>{"trigger-enter Target", "trigger-exit Target"}));
  // What happens to a child's collider is also told to the object that carries the body, in the
  // same words and order.
  EXPECT_EQ(playerLog->events, fistLog->events);
  EXPECT_NEAR(fist->transform().position().x, player->transform().position().x, 1e-4f);
}

TEST_F(TriggerEventsTest, VolumeNamesThePartOfABodyThatCrossesItAndHoldsAPartRestingInside) {
  // A capsule standing still inside a volume (its core well inside) and a two-part body
  // sliding past a second volume with only its right-hand part.
  GameObject* pad = volume("Pad", Vec3(0, 0, 0), Vec3(4, 4, 4));
  GameObject* resting = app.createObject("Resting");
  resting->addComponent<CapsuleCollider>(0.4f, 1.8f);
  resting->addComponent<Rigidbody>()->setKinematic(true);
  auto* padLog = pad->addComponent<EventRecorder>();

  GameObject* gate = volume("Gate", Vec3(6, 0, 2), Vec3(1, 1, 1));
  GameObject* cart = app.createObject("Cart");
  cart->transform().setPosition(Vec3(3, 0, 0));
  auto* cartBody = cart->addComponent<Rigidbody>();
  cartBody->setUseGravity(false);
  // The parts ride at z -2 and 2, and the gate stands at z 2, so the right-hand one alone can
  // cross it.
  for (float side : {-2.0f, 2.0f}) {
    GameObject* part = app.createObject(side < 0 ? "Left" : "Right", cart);
    part->transform().setLocalPosition(Vec3(0, 0, side));
    part->addComponent<SphereCollider>(0.25f);
  }
  auto* gateLog = gate->addComponent<EventRecorder>();
  auto* cartLog = cart->addComponent<EventRecorder>();
  cartBody->setVelocity(Vec3(3, 0, 0));
  run(3.0);

  EXPECT_EQ(padLog->events, std::vector<std::string>{"trigger-enter Resting"});
  // 3 s hold 150 steps. More than 100 stays show that a body standing still goes on being
  // reported.
  EXPECT_GT(padLog->triggerStays, 100);
  // The gate hears the name of the part that crossed, not of the cart that owns the body.
  EXPECT_EQ(gateLog->events, (std::vector<std::string>{"trigger-enter Right", "trigger-exit Right"}));
  EXPECT_EQ(cartLog->events, (std::vector<std::string>{"trigger-enter Gate", "trigger-exit Gate"}));
}

TEST_F(TriggerEventsTest, VolumeGrownOverABodyAtRestEntersItAndShrunkAgainLeavesIt) {
  GameObject* zone = volume("Zone", Vec3(0, 0, 0), Vec3(1, 1, 1));
  GameObject* b = ball("Ball", Vec3(2, 0, 0), 0.25f);
  b->getComponent<Rigidbody>()->setKinematic(true);
  auto* ballLog = b->addComponent<EventRecorder>();
  run(0.2);
  // The volume reaches x 0.5 and the ball begins at 1.75. With a size of 6 it reaches 3 and takes
  // in the whole ball.
  EXPECT_TRUE(ballLog->events.empty());
  auto* box = zone->getComponent<BoxCollider>();
  // Neither object moves, so the change of size alone must make the world test the pair again.
  box->setSize(Vec3(6, 1, 1));
  run(0.2);
  EXPECT_EQ(ballLog->events, std::vector<std::string>{"trigger-enter Zone"});
  box->setSize(Vec3(1, 1, 1));
  run(0.2);
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"trigger-enter Zone", "trigger-exit Zone"}));
}

}  // namespace
}  // namespace tarrow::testing
