// Punches, pushes and emotes: the struck player's own device decides and tells the others.
// Devices on the room-server core over loopback, on a shipped course's start pad.
#include <gtest/gtest.h>

#include "MatchGame.h"
#include "course/Bounce.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/kit/TouchButton.h"

namespace tarrow::testing {
namespace {

// Plays matches between simulated devices and compares what a player's own object shows with what
// its copies on the other devices show. Settings that decide which buttons appear are written
// before startMatch. A test then acts through press, teleport or a network call, and lets
// simulated time pass so that physics, timers and messages take effect before it reads any state.
// The downward force of HitPlayer is checked apart from this, on a lone App whose frames are run
// by hand.
constexpr const char* kCourse = "JungleTraining";

class CombatTest : public ::testing::Test, public MatchGame {
 protected:
  // The count is cumulative over the match, so the tests compare totals: 1 after a first punch, 2
  // after a second.
  static int triggers(Player_NetConfig* p, const std::string& name) { return p->net.anim->triggerCount(name); }
  /// Stands the player there, facing along +z turned by `yaw` degrees.
  static void stand(App& app, const Vec3& at, float yaw = 0.0f) {
    // Moves the player on its own device; the copies elsewhere need simulated time to catch up.
    own(app)->characterActor->teleport(at, maths::fromEuler({0.0f, yaw, 0.0f}));
  }
};

TEST_F(CombatTest, PunchLocksItselfAndTheButtonForFiveSeconds) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ana.settings().setInt("soco", 1);  // the punch button is on her screen
  ASSERT_TRUE(startMatch(roomkinds::custom, kCourse));
  Player_NetConfig* p = own(ana);
  Player_NetConfig* copy = copyOf(bia, ana);
  auto* button = sceneOf(ana)->btn_attack->getComponent<TouchButton>();
  ASSERT_TRUE(shown(sceneOf(ana)->btn_attack));

  press(ana, "attack");
  // One step is enough for the puncher's own state; the copy is checked after more time, once the
  // message has crossed.
  sim.step();
  EXPECT_TRUE(p->net.attack);
  EXPECT_TRUE(p->attack2);
  EXPECT_TRUE(p->trigger_Impact->enabled());
  EXPECT_FALSE(button->interactable());
  EXPECT_EQ(triggers(p, "Attack"), 1);
  sim.runFor(0.3);
  EXPECT_TRUE(shown(p->slash_fx)) << "the swoosh 0.2 s after the button";
  EXPECT_EQ(p->playerAudio->oneShots(), std::vector<std::string>{p->DashClip});
  EXPECT_EQ(triggers(copy, "Attack"), 1) << "sendAttack reached the other device";
  EXPECT_TRUE(copy->trigger_Impact->enabled()) << "the copy's fist follows the streamed punch";

  sim.runFor(0.75);  // 1.05 s: the hit window has closed, the punch is still on
  EXPECT_FALSE(p->attack2);
  EXPECT_FALSE(p->trigger_Impact->enabled());
  EXPECT_TRUE(p->net.attack);
  press(ana, "attack");
  // Leaves the refused press time to reach Bia's device, so an unchanged count on the copy means
  // something.
  sim.runFor(2.0);
  EXPECT_EQ(triggers(p, "Attack"), 1) << "a second press within 5 s does nothing";
  EXPECT_EQ(triggers(copy, "Attack"), 1);
  EXPECT_FALSE(button->interactable());

  sim.runFor(2.0);  // 5.05 s
  EXPECT_FALSE(p->net.attack);
  EXPECT_FALSE(shown(p->slash_fx));
  EXPECT_TRUE(button->interactable());
  press(ana, "attack");
  sim.runFor(0.3);
  // A total of exactly 2 also shows that the press refused at 1.05 s was not queued for later.
  EXPECT_EQ(triggers(p, "Attack"), 2);
  EXPECT_EQ(triggers(copy, "Attack"), 2);
}

/// Ana and Caio punch Bia from their spawn points, the second punch `gap` seconds after the first.
struct TwoPunches {
  double gap;
  // Expected "hit" triggers on Bia.
  int pushes;
};

class TwoPunchesTest : public CombatTest, public ::testing::WithParamInterface<TwoPunches> {};

TEST_P(TwoPunchesTest, StruckPlayerIsImmuneForOneSecond) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& caio = addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::custom, kCourse));
  sim.runFor(3.0);  // the copies of the punchers settle on them
  auto inFrontOf = [&](App& puncher) { return own(puncher)->transform().position() + Vec3(0.0f, 0.0f, 0.9f); };
  stand(bia, inFrontOf(ana));
  sim.runFor(0.5);

  press(ana, "attack");
  // Taken at the press, not at the landing, so the gap runs from press to press.
  double first = sim.now();
  ASSERT_TRUE(sim.runUntil([&] { return triggers(own(bia), "hit") == 1; }, 1.0)) << "Ana's punch lands";
  EXPECT_NEAR(own(bia)->net.rigdb->velocity().z, Player_NetConfig::kStruckSpeed, 1.0f) << "along Ana's facing";
  // The fist is the one on Ana's copy in Bia's scene, because the struck device detects the hit
  // itself.
  EXPECT_EQ(own(bia)->lastHit.get(), &copyOf(bia, ana)->trigger_Impact->gameObject());
  // Waits until 0.1 s before the second press, however long the first punch took to land. With a
  // gap of 0.5, Bia is moved at 0.4 s and Caio presses at 0.5 s, so the first punch must have
  // landed within 0.4 s.
  sim.runFor(first + GetParam().gap - 0.1 - sim.now());
  stand(bia, inFrontOf(caio));
  sim.runFor(0.1);
  press(caio, "attack");
  sim.runFor(1.0);

  EXPECT_EQ(triggers(own(bia), "hit"), GetParam().pushes);
  EXPECT_EQ(triggers(copyOf(ana, bia), "hit"), GetParam().pushes) << "receiveHit reaches every copy";
  for (App* puncher : {&ana, &caio}) EXPECT_EQ(triggers(own(*puncher), "hit"), 0) << "never by one's own fist";
  EXPECT_EQ(effects(caio, "HitEffect"), 1) << "the hit effect of the latest punch, still showing";
}

// The gaps lie on either side of the one-second immunity: 0.5 s gives one push, 1.5 s gives two.
INSTANTIATE_TEST_SUITE_P(Gaps, TwoPunchesTest, ::testing::Values(TwoPunches{0.5, 1}, TwoPunches{1.5, 2}),
                         [](const auto& info) { return info.param.pushes == 1 ? std::string("WithinASecond") : std::string("AfterASecond"); });

TEST_F(CombatTest, PushPadThrowsThePlayerSoThatItNeverGainsPlusZ) {
  App& ana = addPlayer("Ana");
  ASSERT_TRUE(startMatch(roomkinds::custom, kCourse));
  GameObject* pad = ana.createObject("Pad");
  pad->setTag("BlockDash");
  pad->transform().setPosition(Vec3(5.0f, 1.0f, 10.0f));
  pad->addComponent<BoxCollider>(Vec3(2.0f))->setTrigger(true);
  pad->addComponent<Bounce>()->force = 10.0f;

  struct Row {
    float yaw;
    Vec3 push;
  } rows[] = {
      {0.0f, {0.0f, 0.0f, -10.0f}},    // facing +z: thrown backwards
      {180.0f, {0.0f, 0.0f, -10.0f}},  // facing −z: thrown forwards, along the facing
      {90.0f, {10.0f, 0.0f, 0.0f}},    // facing +x: no z to flip
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.yaw);
    // Starts each row 9 units away from the pad, so the next teleport enters the trigger afresh
    // and the previous row's throw has time to fade.
    stand(ana, Vec3(-4.0f, 0.1f, 10.0f), row.yaw);
    sim.runFor(0.3);
    stand(ana, Vec3(5.0f, 0.1f, 10.0f), row.yaw);
    Vec3 pushed(0.0f);
    // Stops at the first moment the horizontal speed passes 5, half the pad's force, and keeps
    // that velocity before it can decay. Height is left out so that falling cannot satisfy the
    // condition.
    ASSERT_TRUE(sim.runUntil([&] {
      pushed = own(ana)->net.rigdb->velocity();
      return glm::length(Vec3(pushed.x, 0.0f, pushed.z)) > 5.0f;
    }, 0.5));
    EXPECT_NEAR(pushed.x, row.push.x, 1.0f);
    EXPECT_NEAR(pushed.z, row.push.z, 1.0f);
  }
}

TEST(HitPlayer, DownwardForceStartsOneFrameLaterAndLastsItsTime) {
  for (float time : {0.5f, 0.0f}) {
    SCOPED_TRACE(time);
    App app;
    GameObject* o = app.createObject("Player");
    auto* body = o->addComponent<Rigidbody>();
    auto* p = o->addComponent<Player_NetConfig>();
    p->net.rigdb = body;
    app.runFrames(2);  // started as a copy without a network: make the body free again
    body->setKinematic(false);
    // With gravity off and a zero push vector, a change in vertical speed can be put down to the
    // downward force.
    body->setUseGravity(false);
    app.runFrames(2);

    p->HitPlayer(Vec3(0.0f), time);
    double pushedAt = app.time();
    app.runFrames(1);
    EXPECT_EQ(body->velocity().y, 0.0f) << "nothing in the push's own frame";
    // Ends up as the time of the last frame in which the vertical speed changed, which is when the
    // force stopped.
    double lastChange = pushedAt;
    float before = body->velocity().y;
    for (int i = 0; i < 90; ++i) {
      app.runFrames(1);
      if (body->velocity().y != before) lastChange = app.time();
      before = body->velocity().y;
    }
    if (time > 0.0f) {
      // 10 units/s² over 0.5 s gives about -5, so the bound of -4 leaves room for frame rounding.
      EXPECT_LT(before, -4.0f) << "about 10 units/s² of extra weight for half a second";
      EXPECT_NEAR(lastChange - pushedAt, time, 0.06);
    } else {
      EXPECT_EQ(before, 0.0f) << "no time, no force";
    }
  }
}

TEST_F(CombatTest, EmojiPickedByAMemberShowsBesideAndAboveItOnEveryDevice) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::custom, kCourse));
  Vec3 at = own(ana)->transform().position();
  // CallTarget::All includes the sender, so Ana's own device creates the emote through the same
  // call as Bia's.
  own(ana)->pv->call("SendEmoji", net::CallTarget::All, int32_t(1), at);  // as the picker sends it
  sim.runFor(0.3);
  for (App* d : {&ana, &bia}) {
    SCOPED_TRACE(d->device());
    GameObject* emote = d->find("Emote_1");
    ASSERT_NE(emote, nullptr);
    EXPECT_LT(glm::distance(emote->transform().position(), at + Vec3(1.0f, 2.0f, 0.0f)), 1e-4f);
  }
}

/// The chosen emote and how long its button stays hidden.
struct Emote {
  int Anim_Emoji;
  // The animator trigger expected on every device, also used as the test's name.
  const char* call;
  double hiddenSeconds;
};

class EmoteTest : public CombatTest, public ::testing::WithParamInterface<Emote> {};

TEST_P(EmoteTest, ButtonStaysHiddenForTheEmotesCooldownWhateverHappens) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  // Each emote has its own settings key, yet both are played from the same button.
  ana.settings().setInt(GetParam().Anim_Emoji == 1 ? "bandeirao" : "tchauzin", 1);
  ana.settings().setInt("Anim_Emoji", GetParam().Anim_Emoji);
  ASSERT_TRUE(startMatch(roomkinds::custom, kCourse));
  const Ref<GameObject>& button = own(ana)->net.btn_bandeirao;
  ASSERT_TRUE(shown(button));

  press(ana, "bandeirao");
  sim.step();
  double pressedAt = sim.now();
  EXPECT_FALSE(shown(button));
  // Long enough for the flag's 1 s delay and the message's trip to Bia.
  sim.runFor(1.2);
  for (App* d : {&ana, &bia}) EXPECT_EQ(triggers(copyOf(*d, ana), GetParam().call), 1) << d->device();
  bool flag = GetParam().Anim_Emoji == 1;
  EXPECT_EQ(effects(bia, "FlagEffect"), flag ? 1 : 0) << "the flag rises 1 s after the emote";

  press(ana, "bandeirao");  // pressing again while hidden plays it again and changes nothing else
  putInto(ana, "Finish");   // neither does finishing the race, which hides the button too
  // Counts from the first press, not from now. For the 60 s emote the button is checked at 59.95 s
  // and 60.05 s; had the second press at about 1.2 s restarted the cooldown, it would still be
  // hidden at the later check.
  sim.runFor(pressedAt + GetParam().hiddenSeconds - 0.05 - sim.now());
  EXPECT_FALSE(shown(button));
  sim.runFor(0.1);
  EXPECT_TRUE(shown(button)) << "back " << GetParam().hiddenSeconds << " s after the first press";
}

INSTANTIATE_TEST_SUITE_P(Emotes, EmoteTest,
                         ::testing::Values(Emote{1, "bandeirao", 60.0}, Emote{0, "bye", 30.0}),
                         [](const auto& info) { return std::string(info.param.call); });

}  // namespace
}  // namespace tarrow::testing
