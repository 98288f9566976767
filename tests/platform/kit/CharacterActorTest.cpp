/*
 * Drives a CharacterActor directly, without a brain or controls, and checks its motion, its ground
 * state and the contact events it causes. Most tests build a floor, place the feet on or above it,
 * settle the actor, then issue an order and let simulated time pass. Grounded and stable are
 * separate answers: a character sliding down a slope is grounded but not stable. The app's frames
 * and the bare physics step are also told apart, since some effects need one and some the other.
 */
#include "platform/kit/KitFixture.h"

namespace tarrow::testing {
namespace {

using CharacterActorTest = KitFixture;

TEST_F(CharacterActorTest, DroppedCapsuleComesToRestGroundedOnABox) {
  floorBox("Floor", Vec3(0, 0, 0));
  Character c = character("Runner", Vec3(0, 2, 0));
  auto* log = c.root->addComponent<EventRecorder>();
  app.step();
  EXPECT_FALSE(c.actor->isGrounded());
  run(2.0);
  EXPECT_TRUE(c.actor->isGrounded());
  EXPECT_TRUE(c.actor->isStable());
  EXPECT_TRUE(c.actor->noAr) << "raised during the fall and left for the game to clear";
  EXPECT_NEAR(c.root->transform().position().y, 0.0f, 0.03f);
  EXPECT_NEAR(glm::length(c.actor->velocity()), 0.0f, 0.05f);
  // One enter for the whole landing: resting on the box afterwards must not report a new
  // collision.
  ASSERT_EQ(log->collisionEnters.size(), 1u);
  EXPECT_GT(log->collisionEnters[0].contacts.at(0).normal.y, 0.99f);  // up, away from the floor
}

TEST_F(CharacterActorTest, WalkingOffAnEdgeRaisesTheAirborneFlagOnEveryStepUntilLanding) {
  floorBox("High", Vec3(-3, 2, 0), Vec3(10, 1, 4));  // ends at x = 2
  // Spans x 4 to 16, so the character has to cross 2 units while it drops 2.
  floorBox("Low", Vec3(10, 0, 0), Vec3(12, 1, 4));
  Character c = character("Runner", Vec3(0, 2, 0));
  settle(c.actor);
  // Settling may already have raised the flag, so the walk starts from a known false.
  c.actor->noAr = false;

  c.actor->setMoveDirection(Vec3(1, 0, 0));
  bool leftTheEdge = false, landed = false;
  // At 60 frames a second this allows four seconds, and a character that never lands fails the
  // checks below instead of looping forever.
  for (int frame = 0; frame < 240 && !landed; ++frame) {
    app.step();
    if (c.actor->isGrounded()) {
      if (leftTheEdge) landed = true;
      c.actor->noAr = false;  // the game clears it on the ground
    } else {
      if (!leftTheEdge) {
        // Cleared in the air, it is raised again by the next step.
        c.actor->noAr = false;
        world().step();
        EXPECT_FALSE(c.actor->noAr) << "the physics step alone does not raise it";
        // Whole app frames do raise it, in time for the check below.
        app.runFor(0.04);
      }
      leftTheEdge = true;
      EXPECT_TRUE(c.actor->noAr) << "frame " << frame;
    }
  }
  EXPECT_TRUE(leftTheEdge);
  EXPECT_TRUE(landed);
  // The loop ends on the landing frame, whose grounded branch has just cleared the flag.
  EXPECT_FALSE(c.actor->noAr);
  c.actor->setMoveDirection(Vec3(0.0f));
  run(0.3);
  EXPECT_NEAR(c.root->transform().position().y, 0.0f, 0.05f);
  EXPECT_GT(c.root->transform().position().x, 2.0f);
}

// A slope limit in degrees and whether a 15-degree ramp is then too steep: 15 is within 55, so the
// character holds, but beyond 0, so it slides.
struct SlopeCase {
  const char* name;
  float slopeLimit;
  bool slides;
};

class SlopeTest : public KitFixture, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, GentleRampHoldsUnderTheDefaultLimitAndSlidesWithLimitZero) {
  const SlopeCase& p = GetParam();
  ramp(15.0f);
  // Starts 0.02 off the surface along the ramp's normal, not straight up: the tilt turns (0, 0.02,
  // 0) into about (-0.005, 0.019, 0).
  Character c = character("Runner", maths::angleAxis(15.0f, Vec3(0, 0, 1)) * Vec3(0, 0.02f, 0));
  // Set before settling, so the first contact is already judged by this limit.
  c.actor->setSlopeLimit(p.slopeLimit);
  settle(c.actor);
  EXPECT_EQ(c.actor->isStable(), !p.slides);
  Vec3 start = c.root->transform().position();
  run(2.0);
  float moved = glm::distance(start, c.root->transform().position());
  if (p.slides) {
    EXPECT_GT(moved, 1.0f);
    EXPECT_LT(c.root->transform().position().x, start.x) << "down the ramp, which falls toward -X";
    EXPECT_TRUE(c.actor->isGrounded());
  } else {
    EXPECT_LT(moved, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, SlopeTest,
                         ::testing::Values(SlopeCase{"DefaultLimit", 55.0f, false}, SlopeCase{"LimitZero", 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Flat ground has an angle of 0, equal to the limit, and must still count as stable. Were the
// bound exclusive, a zero limit would leave no ground to stand on.
TEST_F(CharacterActorTest, LimitZeroStillStandsOnFlatGround) {
  floorBox("Floor", Vec3(0, 0, 0));
  Character c = character("Runner", Vec3(0, 0.02f, 0));
  c.actor->setSlopeLimit(0.0f);
  settle(c.actor);
  EXPECT_TRUE(c.actor->isStable());
}

TEST_F(CharacterActorTest, VelocitySetOnTheBodyCarriesTheCharacterUntilTheGroundStopsIt) {
  floorBox("Floor", Vec3(0, 0, 0));
  Character c = character("Runner", Vec3(0, 0, 0));
  settle(c.actor);
  // Goes to the body, bypassing the actor's own operations. With no move direction set, the actor
  // has to brake this speed itself instead of cancelling it at once or sliding on.
  c.actor->body()->setVelocity(Vec3(0, 0, 15));  // a punch
  run(1.0);
  float z = c.root->transform().position().z;
  EXPECT_GT(z, 2.0f);
  EXPECT_NEAR(glm::length(c.actor->planarVelocity()), 0.0f, 0.05f);
  // A further half second shows that the character has really stopped and does not creep.
  run(0.5);
  EXPECT_NEAR(c.root->transform().position().z, z, 0.01f);
}

TEST_F(CharacterActorTest, RunsJumpsAndDashesAsAsked) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character c = character("Runner", Vec3(0, 0, 0));
  settle(c.actor);

  c.actor->setMoveDirection(Vec3(0, 0, 1));
  run(1.0);
  EXPECT_NEAR(c.actor->planarVelocity().z, c.actor->walkSpeed, 0.05f);
  EXPECT_GT(c.root->transform().forward().z, 0.99f) << "turned to face the way it runs";

  c.actor->requestJump();
  // The peak is tracked frame by frame because the jump rises and falls within the loop. The upper
  // bound of 2.8 is what would expose a second jump from the request made in the air.
  float top = 0;
  for (int i = 0; i < 30; ++i) {
    app.step();
    top = std::max(top, c.root->transform().position().y);
    if (i == 10) c.actor->requestJump();  // no second jump in the air
  }
  EXPECT_GT(top, 2.0f);
  EXPECT_LT(top, 2.8f);
  ASSERT_TRUE(app.runUntil([&] { return c.actor->isGrounded(); }, 2.0));

  c.actor->setMoveDirection(Vec3(0.0f));
  run(0.5);
  // Measured after the run has died down, so the distance below comes from the dash alone. The
  // facing is still +Z from that run, as a zero move direction does not turn the character.
  float z = c.root->transform().position().z;
  c.actor->requestDash();
  run(0.1);
  EXPECT_TRUE(c.actor->isDashing());
  run(0.6);
  EXPECT_FALSE(c.actor->isDashing());
  EXPECT_GT(c.root->transform().position().z - z, 3.0f) << "the dash goes along the facing";
}

TEST_F(CharacterActorTest, TeleportPlacesTurnsAndStopsTheCharacter) {
  floorBox("Floor", Vec3(0, 0, 0));
  Character c = character("Runner", Vec3(0, 8, 0));
  run(1.0);
  // Confirms that it is still falling fast; otherwise the zero velocity checked after the teleport
  // would prove nothing.
  ASSERT_LT(c.actor->velocity().y, -5.0f);
  Quat facing = maths::angleAxis(180, Vec3(0, 1, 0));
  c.actor->teleport(Vec3(3, 0.5f, 3), facing);
  // Compared exactly and without a step: teleport takes effect at once, whereas move() waits for
  // the physics step.
  EXPECT_EQ(c.root->transform().position(), Vec3(3, 0.5f, 3));
  EXPECT_EQ(c.actor->velocity(), Vec3(0.0f));
  run(1.0);
  EXPECT_TRUE(c.actor->isGrounded());
  EXPECT_NEAR(c.root->transform().position().x, 3.0f, 0.01f);
  EXPECT_LT(maths::angle(c.root->transform().rotation(), facing), 0.5f);
}

TEST_F(CharacterActorTest, PlanarVelocityKeepsTheFallAndMoveArrivesAtTheNextStep) {
  Character c = character("Runner", Vec3(0, 50, 0));
  run(0.5);
  float fall = c.actor->velocity().y;
  // The 7 must be dropped: only x and z are taken, and the vertical speed stays that of the fall.
  c.actor->setPlanarVelocity(Vec3(2, 7, 0));
  EXPECT_EQ(c.actor->velocity(), Vec3(2, fall, 0));
  // Stops the fall, so that the jump to the target can't be confused with ordinary motion.
  c.actor->setVelocity(Vec3(0.0f));
  c.actor->move(Vec3(10, 20, 10));
  EXPECT_NE(c.root->transform().position(), Vec3(10, 20, 10));
  world().step();
  EXPECT_NEAR(c.root->transform().position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(c.root->transform().position().z, 10.0f, 1e-3f);
}

TEST_F(CharacterActorTest, RidesAMovingPlatform) {
  GameObject* platform = floorBox("Platform", Vec3(0, 0, 0), Vec3(6, 0.5f, 6));
  // Kinematic, so the platform goes where its transform is put and neither gravity nor the rider
  // moves it.
  platform->addComponent<Rigidbody>()->setKinematic(true);
  Character c = character("Runner", Vec3(0, 0, 0));
  settle(c.actor);
  for (int i = 0; i < 60; ++i) {
    // Sixty moves of 2/60 add up to 2 units in one second, which the character must follow without
    // any move order of its own.
    platform->transform().translate(Vec3(0, 0, -2.0f / 60));
    app.step();
  }
  EXPECT_NEAR(c.root->transform().position().z, -2.0f, 0.3f);
  EXPECT_TRUE(c.actor->isGrounded());
}

TEST_F(CharacterActorTest, CrossingAVolumeEntersAndExitsOnce) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(40, 1, 10));
  GameObject* checkpoint = volume("Checkpoint", Vec3(5, 1, 0), Vec3(1, 2, 10));
  checkpoint->setTag("Checkpoint");
  Character c = character("Runner", Vec3(0, 0, 0));
  // Added before settling, so the first contact with the floor is in the log. The exact list below
  // also shows that this contact is not broken during the run.
  auto* log = c.root->addComponent<EventRecorder>();
  auto* zoneLog = checkpoint->addComponent<EventRecorder>();
  settle(c.actor);
  c.actor->setMoveDirection(Vec3(1, 0, 0));
  run(2.5);
  EXPECT_GT(c.root->transform().position().x, 7.0f);
  EXPECT_EQ(log->events, (std::vector<std::string>{"collision-enter Floor", "trigger-enter Checkpoint",
                                                   "trigger-exit Checkpoint"}));
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger-enter Runner", "trigger-exit Runner"}));
}

TEST_F(CharacterActorTest, PanelSwitchedToTriggerUnderfootIsEnteredAndLeftOnceAsTheCharacterFalls) {
  GameObject* panel = floorBox("Glass", Vec3(0, 0, 0), Vec3(3, 0.2f, 3));
  Character c = character("Runner", Vec3(0, 0, 0));
  auto* log = c.root->addComponent<EventRecorder>();
  settle(c.actor);
  // Changing the collider under a standing character ends the collision and starts an overlap, so
  // one exit and one enter are due, then one trigger exit once it has dropped through.
  panel->getComponent<Collider>()->setTrigger(true);
  run(2.0);
  EXPECT_LT(c.root->transform().position().y, -3.0f);
  EXPECT_FALSE(c.actor->isGrounded());
  EXPECT_EQ(log->count("trigger-enter Glass"), 1);
  EXPECT_EQ(log->count("trigger-exit Glass"), 1);
  EXPECT_EQ(log->count("collision-exit Glass"), 1);
}

}  // namespace
}  // namespace tarrow::testing
