// The hazards and props that run from local time or the shared match clock, on one device.
#include <gtest/gtest.h>

#include "course/Bounce.h"
#include "course/FallPlat.h"
#include "course/MovableObs.h"
#include "course/Pendulum.h"
#include "course/WallMovable.h"
#include "course/battleRoyale.h"
#include "course/moveLava.h"
#include "lobby/ModGame.h"
#include "match/AsteroidsGameManager.h"
#include "match/Player_NetConfig.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Renderer.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/ui/Text.h"

namespace tarrow::testing {
namespace {

// Puts one hazard at a time into a scene on a single device, steps the engine and compares what
// the component did with numbers worked out by hand. The arena and the lava read the match clock
// through the manager given to them as sceneConfig, so their tests set the clock first, step, and
// then look. The pendulums, walls, shuttles, pads and falling platforms need only engine time,
// which run() and app.step() advance. One manager and one ModGame serve the whole test, so a clock
// change reaches every arena built in it.
class HazardsTest : public PhysicsFixture {
 protected:
  /// A match manager whose clock the test sets by hand.
  AsteroidsGameManager* clock() {
    // Built on first use, so a test that never asks for the clock has no manager in its scene;
    // later calls return the same one.
    if (!manager_) {
      manager_ = app.createObject("GameController")->addComponent<AsteroidsGameManager>();
      manager_->modgame = &mode;
    }
    return manager_;
  }
  void setClock(double seconds) {
    clock();
    // The clock counts only for a started match: lava stepped before this call stays where it was
    // created.
    mode.Start = true;
    mode.Timer = seconds;
  }

  /// A seven-platform arena, each platform with its marker child.
  battleRoyale* arena() {
    auto batch = app.batch();
    GameObject* root = app.createObject("Arena");
    auto* arena = root->addComponent<battleRoyale>();
    arena->sceneConfig = clock();
    for (int k = 0; k < 7; ++k) {
      GameObject* p = app.createObject("Platform" + std::to_string(k), root);
      p->addComponent<Renderer>()->material().name = "ice";
      // Starts disabled, so that an enabled animator can only mean the arena has put this platform
      // in its warning state.
      p->addComponent<Animator>()->setEnabled(false);
      GameObject* marker = app.createObject("Marker", p);
      // Only platform 0 shows its marker at first; its warning window should switch that one off
      // and platform 1's on.
      marker->setActive(k == 0);
      arena->basePlataform.push_back(p);
    }
    GameObject* text = app.createObject("Countdown", root);
    arena->countadortxt = text->addComponent<Text>();
    text->setActive(false);
    return arena;
  }

  /// A player's body; `controller` adds the player controller pads push through.
  GameObject* player(const std::string& name, const Vec3& at, bool controller = false) {
    GameObject* o = app.createObject(name);
    o->setTag("Player");
    o->transform().setPosition(at);
    o->addComponent<CapsuleCollider>(0.4f, 1.0f);
    o->addComponent<Rigidbody>();
    if (controller) o->addComponent<Player_NetConfig>();
    return o;
  }

  /// A controller without a room starts as a remote copy, whose body only moves when told;
  /// this frees it again so that a push shows in its velocity.
  static void freeBody(GameObject* o) {
    // Kinematic bodies ignore velocity, and gravity would add a fall to it. Call this after the
    // step in which the controller starts, because that start is what makes the body a remote
    // copy.
    auto* body = o->getComponent<Rigidbody>();
    body->setKinematic(false);
    body->setUseGravity(false);
  }

  // The manager holds a pointer to this member, so writing mode.Timer changes the time the hazards
  // read.
  ModGame mode;
  AsteroidsGameManager* manager_ = nullptr;
};

// ---- the shrinking arena ----------------------------------------------------------------

struct ArenaMoment {
  double clock;
  bool warned;
};

class ArenaWindowTest : public HazardsTest, public ::testing::WithParamInterface<ArenaMoment> {};

// Each moment gets a fresh arena and a single step, so the result depends on that clock value
// alone and not on an earlier window.
TEST_P(ArenaWindowTest, FirstPlatformWarnsOnlyInsideItsWindow) {
  battleRoyale* a = arena();
  setClock(GetParam().clock);
  app.step();
  GameObject* first = a->basePlataform[0].get();
  EXPECT_EQ(a->lastItem.get() == first, GetParam().warned);
  EXPECT_EQ(first->getComponent<Animator>()->enabled(), GetParam().warned);
  EXPECT_EQ(first->getComponent<Renderer>()->material().name, GetParam().warned ? "PlatformWarning" : "ice");
  EXPECT_EQ(first->transform().child(0)->activeSelf(), !GetParam().warned) << "its marker";
  EXPECT_EQ(a->basePlataform[1]->transform().child(0)->activeSelf(), GetParam().warned) << "the next marker";
}

// The window includes both ends: 13.6 and 15.3 warn, 13.5 and 15.31 do not. The name generator
// turns 13.5 into At1350, since test names may not contain a dot and must differ from one another.
INSTANTIATE_TEST_SUITE_P(Clock, ArenaWindowTest,
                         ::testing::Values(ArenaMoment{13.5, false}, ArenaMoment{13.6, true}, ArenaMoment{15.3, true},
                                           ArenaMoment{15.31, false}, ArenaMoment{30.6, false}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.clock * 100)); });

TEST_F(HazardsTest, ArenaCountsDownAfterTheWindowAndDropsThePlatformSixSecondsLater) {
  battleRoyale* a = arena();
  Text* text = a->countadortxt.get();
  // One step inside the window is enough to start the five-second countdown, even at the window's
  // last moment.
  setClock(15.3);
  app.step();
  setClock(15.31);  // the window has closed; the countdown runs on
  run(0.55);
  EXPECT_TRUE(text->gameObject().activeSelf());
  // About 4.4 of the 5 s are left here, shown as a whole number.
  EXPECT_EQ(text->text(), "4");
  run(4.5);
  EXPECT_FALSE(a->active);
  EXPECT_FALSE(text->gameObject().activeSelf());
  // The finished countdown has gone back to its full 5 s. The platform still stands, because its
  // drop is timed separately from here.
  EXPECT_FLOAT_EQ(a->countdown, 5.0f);
  EXPECT_TRUE(a->basePlataform[0]->activeSelf());
  // Roughly 10.97 s have run since the countdown began, just short of 5 s of countdown plus 6 s of
  // delay; the next 0.2 s cross that mark.
  run(5.9);
  EXPECT_TRUE(a->basePlataform[0]->activeSelf());
  run(0.2);
  EXPECT_FALSE(a->basePlataform[0]->activeSelf());
  EXPECT_TRUE(a->basePlataform[1]->activeSelf());
}

TEST_F(HazardsTest, ArenaPastTheLastMomentDoesNothingButAScheduledDropStillHappens) {
  battleRoyale* a = arena();
  setClock(113.9);  // the last platform's window
  app.step();
  setClock(114.0);
  run(5.0);
  ASSERT_FALSE(a->active) << "countdown over, the drop is scheduled";
  // From this clock value on the arena starts and counts nothing, yet the drop scheduled before it
  // must still remove platform 6, the last of the seven.
  setClock(120.37);
  run(6.1);
  EXPECT_FALSE(a->basePlataform[6]->activeSelf());

  // A countdown caught by the last moment stops where it is.
  battleRoyale* b = arena();
  setClock(112.2);
  app.step();
  // Read after the first step, so the comparison below does not depend on how much that step
  // already took off.
  float left = b->countdown;
  setClock(120.37);
  run(7.0);
  EXPECT_TRUE(b->active);
  EXPECT_FLOAT_EQ(b->countdown, left);
  EXPECT_TRUE(b->basePlataform[6]->activeSelf());
}

// ---- rising lava ------------------------------------------------------------------------

TEST_F(HazardsTest, LavaFollowsTheClockUntilPastItsTop) {
  GameObject* lava = app.createObject("Lava");
  lava->addComponent<moveLava>()->sceneConfig = clock();
  app.step();
  EXPECT_EQ(lava->transform().position(), Vec3(0.0f)) << "before the start";
  // The height is the clock divided by 1.7: 17.0 gives 10, and 117.3 below gives 69. The first
  // move also takes the lava from the origin to its fixed x and z.
  setClock(17.0);
  app.step();
  EXPECT_NEAR(lava->transform().position().y, 10.0f, 1e-4f);
  EXPECT_NEAR(lava->transform().position().x, 98.8f, 1e-4f);
  EXPECT_NEAR(lava->transform().position().z, 90.92f, 1e-4f);
  setClock(117.3);  // 69.0: moved once more, then left there
  app.step();
  // At the same rate 150 s would give about 88.2, so a height still at 69 shows that the lava has
  // stopped.
  setClock(150.0);
  app.step();
  EXPECT_NEAR(lava->transform().position().y, 69.0f, 1e-3f);
}

TEST_F(HazardsTest, ACourseLavaStartsAtItsHeightPressesHarderOverTimeAndStopsPastItsTop) {
  GameObject* lava = app.createObject("Lava");
  auto* rising = lava->addComponent<moveLava>();
  rising->sceneConfig = clock();
  rising->startHeight = -1.5f;
  rising->clockScale = 7.0f;
  rising->speedUp = 0.002f;
  rising->top = 12.0f;
  // Sets the clock, steps once and reads the object, unlike the component's own heightAt, which
  // gives the height for a time without moving anything.
  auto heightAt = [&](double seconds) {
    setClock(seconds);
    app.step();
    return lava->transform().position().y;
  };
  EXPECT_NEAR(heightAt(0.0), -1.5f, 1e-4f) << "just under the ground from the start";
  // Both operands step the app and C++ does not fix which runs first. That is harmless while the
  // lava is below its top, where the height follows the clock even backwards.
  float first = heightAt(20.0) - heightAt(0.0);
  float second = heightAt(40.0) - heightAt(20.0);
  EXPECT_GT(second, first * 1.2f) << "the later 20 s raise it more";
  // Takes the lava from 40 s to 200 s in one step, past its top of 12; the height it reaches there
  // is the one it must keep at 300 s.
  heightAt(200.0);
  EXPECT_NEAR(heightAt(300.0), rising->heightAt(200.0), 1e-3f) << "left where it passed its top";
}

// ---- pads -------------------------------------------------------------------------------

TEST_F(HazardsTest, PadLaunchesAPlayerAlongItsFacingAndAPlayerPadKnocksItsCarrierBack) {
  GameObject* pad = volume("Pad", Vec3(0, 0, 5), Vec3(2, 2, 2));
  auto* bounce = pad->addComponent<Bounce>();
  bounce->force = 12.0f;
  // Starts outside the pad, which spans z 4 to 6, so that the body can be freed before it enters
  // and the push is not lost.
  GameObject* runner = player("Runner", Vec3(0, 0, 0), true);
  runner->transform().setRotation(maths::angleAxis(90.0f, Vec3(0, 1, 0)));  // facing +X
  app.step();
  freeBody(runner);
  runner->transform().setPosition(Vec3(0, 0, 5));
  run(0.1);
  EXPECT_TRUE(app.log().contains("coliidiu ontriger"));
  EXPECT_NEAR(bounce->hitDir.x, 1.0f, 1e-3f);
  // Facing +X with a force of 12 gives a velocity of 12 along X.
  EXPECT_NEAR(runner->getComponent<Rigidbody>()->velocity().x, 12.0f, 1e-3f);

  // A pad carried by a player: the one running in leaves the carrier thrown against its facing.
  GameObject* carrier = player("Carrier", Vec3(20, 0, 0), true);
  auto* carried = carrier->addComponent<Bounce>();
  carried->player = true;
  carrier->addComponent<SphereCollider>(1.5f)->setTrigger(true);
  GameObject* other = player("Other", Vec3(14, 0, 0), true);
  other->transform().setRotation(maths::angleAxis(-90.0f, Vec3(0, 1, 0)));  // facing −X
  app.step();
  freeBody(carrier);
  // The carrier's volume spans x 18.5 to 21.5, so moving from 14 to 19 is what enters it.
  other->transform().setPosition(Vec3(19, 0, 0));
  run(0.1);
  EXPECT_NEAR(carried->hitDir.x, -1.0f, 1e-3f);
  // The runner faces −X, so hitDir is −1, and the carrier leaves the opposite way at 10, the force
  // a pad has when none is set.
  EXPECT_NEAR(carrier->getComponent<Rigidbody>()->velocity().x, 10.0f, 1e-3f);
  EXPECT_NEAR(other->getComponent<Rigidbody>()->velocity().x, 0.0f, 1e-3f) << "the runner is not pushed";
}

// ---- swinging, shuttling, rising --------------------------------------------------------

TEST_F(HazardsTest, PendulumsWithoutRandomStartSwingInStepWhateverTheirSpeed) {
  auto make = [&](float speed) {
    auto* p = app.createObject("Pendulum")->addComponent<Pendulum>();
    p->speed = speed;
    p->z = true;
    return p;
  };
  Pendulum* slow = make(0.5f);
  Pendulum* fast = make(9.0f);
  for (double t : {0.3, 1.1, 2.0}) {
    run(t);
    // The swing is 75° times the sine of engine time in seconds, with speed left out. The runs add
    // up to 0.3, 1.4 and 3.4 s, giving about 22°, 74° and −19°, so the last sample lies on the
    // other side.
    float expected = 75.0f * std::sin(static_cast<float>(app.time()));
    // A quaternion and its negative are the same turn, so a dot product of 1 or −1 means equal
    // rotations.
    EXPECT_NEAR(std::abs(glm::dot(slow->transform().rotation(), fast->transform().rotation())), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::angle(slow->transform().rotation())), std::abs(expected), 0.5f);
  }
}

TEST_F(HazardsTest, FixedWallWaitsExactlyAQuarterSecondAtEachEnd) {
  GameObject* o = app.createObject("Wall");
  o->transform().setLocalScale(Vec3(4, 2, 1));
  auto* wall = o->addComponent<WallMovable>();
  wall->isRandom = false;
  std::vector<double> waits;
  // Negative means no wait is in progress; a wait still running when the loop ends is not
  // recorded.
  double since = -1;
  for (int i = 0; i < 600; ++i) {
    app.step();
    if (wall->isWaiting && since < 0) since = app.time();
    if (!wall->isWaiting && since >= 0) {
      waits.push_back(app.time() - since);
      since = -1;
    }
    EXPECT_TRUE(wall->canChange);
  }
  ASSERT_GE(waits.size(), 4u);
  // The tolerance is one 0.02 s step and a little more, since a wait can only be seen to start or
  // end on a step.
  for (double w : waits) EXPECT_NEAR(w, 0.25, 0.021);
  EXPECT_NEAR(wall->posYDown, 0.0f, 1e-6f);
  EXPECT_NEAR(wall->height, 2.0f, 1e-6f);
}

TEST_F(HazardsTest, ShuttleAlongZStaysOnItsLane) {
  GameObject* o = app.createObject("Shuttle");
  o->transform().setPosition(Vec3(3, 1, 10));
  auto* s = o->addComponent<MovableObs>();
  s->horizontal = false;
  s->distance = 4;
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 400; ++i) {
    app.step();
    Vec3 p = o->transform().position();
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 1.0f);
    lowest = std::min(lowest, p.z);
    highest = std::max(highest, p.z);
  }
  // One step covers 0.06 units at 3 units/s, and the shuttle may pass an end of its 10 to 14 lane
  // by that much before it turns.
  float step = 3.0f * 0.02f;
  EXPECT_GE(lowest, 10.0f - step - 1e-4f);
  EXPECT_NEAR(highest, 14.0f, step + 1e-4f);
  EXPECT_LT(lowest, 10.0f + step);
}

// ---- falling platforms ------------------------------------------------------------------

TEST_F(HazardsTest, PlatformTouchedTwiceFallsOnceFallTimeAfterTheFirstTouch) {
  GameObject* plat = floorBox("Plat", Vec3(0, 0, 0), Vec3(6, 1, 6));
  plat->addComponent<FallPlat>()->fallTime = 0.5f;
  // Becomes false once the platform is destroyed, which a plain pointer could not show.
  Ref<GameObject> platRef(plat);
  // Lives on the platform itself, so its counts must be read before the platform falls.
  auto* rec = plat->addComponent<EventRecorder>();
  player("First", Vec3(-1, 0.5f, 0));
  run(0.2);
  player("Second", Vec3(1, 0.5f, 0));
  // This is 0.45 s after the first touch and 0.25 s after the second. Had the second restarted the
  // 0.5 s wait, the platform would last until about 0.7 s and fail the check at 0.55.
  run(0.25);
  EXPECT_TRUE(platRef) << "0.45 s after the first touch";
  EXPECT_EQ(rec->count("collision-enter Second"), 1) << "the second touch came while it stood";
  run(0.1);
  EXPECT_FALSE(platRef) << "0.55 s after the first touch";

}

}  // namespace
}  // namespace tarrow::testing
