/*
 * Schedules named callbacks on a component and checks when they fire as the App's clock advances.
 * The fixture's schedule helper records the name and game time of each firing in a vector, which
 * the tests compare after running frames. Cancelling, repeating, disabling, destroying and
 * scheduling from inside a callback are each covered.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

namespace tarrow::test {
namespace {

struct Host : Component {};

struct TimerFixture : ::testing::Test {
  App app;
  Host* host = app.createObject("host")->addComponent<Host>();
  std::vector<std::pair<std::string, double>> fired;
  void schedule(const std::string& name, double delay) {
    // The name is captured by value because the callback runs long after the reference parameter
    // has ended.
    host->invoke(name, delay, [this, name] { fired.emplace_back(name, app.time()); });
  }
};

TEST_F(TimerFixture, FiresOnceAtItsGameTimeInDueOrder) {
  schedule("returnDash", 0.8);
  schedule("imune", 0.5);
  // At 0.75 s only the 0.5 s timer is due, although it was scheduled second.
  app.runFor(0.75);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].first, "imune");
  app.runFor(2.0);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[1].first, "returnDash");
  // Timers fire on frame boundaries, so up to one frame of 1/60 s of lateness is allowed, plus a
  // little for rounding.
  EXPECT_NEAR(fired[1].second, 0.8, 1.0 / 60 + 1e-9);
}

// A name is not a unique key: the second timer joins the first instead of replacing it, and
// isInvoking stays true while one is pending.
TEST_F(TimerFixture, SameNameScheduledTwiceRunsTwice) {
  schedule("tick", 1.0);
  schedule("tick", 1.0);
  EXPECT_TRUE(host->isInvoking("tick"));
  app.runFor(1.1);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_FALSE(host->isInvoking("tick"));
}

TEST_F(TimerFixture, CancelByNameAndAll) {
  schedule("a", 1.0);
  schedule("a", 2.0);
  schedule("b", 1.0);
  schedule("c", 1.0);
  // Removes both timers named "a", not just the earliest.
  host->cancelInvoke("a");
  app.runFor(3.0);
  EXPECT_EQ(fired.size(), 2u);  // b and c
  fired.clear();
  schedule("b", 1.0);
  schedule("c", 1.0);
  host->cancelInvoke();
  app.runFor(3.0);
  EXPECT_TRUE(fired.empty());
}

TEST_F(TimerFixture, SurvivesDisablingButNotDestruction) {
  schedule("x", 0.5);
  host->setEnabled(false);
  host->gameObject().setActive(false);
  app.runFor(1.0);
  EXPECT_EQ(fired.size(), 1u) << "only cancelInvoke or destruction stops a timer";

  schedule("y", 0.5);
  app.destroy(&host->gameObject());
  app.runFor(1.0);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerFixture, RepeatingUntilCancelledFromItself) {
  int count = 0;
  host->invokeRepeating("count", 0.0, 0.5, [&] {
    // Calls come at about 0, 0.5, 1.0 and 1.5 s. The fourth cancels its own timer while it is
    // running, and the rest of the 5 s must add no more.
    if (++count == 4) host->cancelInvoke("count");
  });
  app.runFor(5.0);
  EXPECT_EQ(count, 4);
}

TEST_F(TimerFixture, ScheduledFromACallbackWaitsForALaterPass) {
  host->invoke("outer", 0.1, [&] {
    // A zero delay does not run in the pass that scheduled it, which keeps a callback that
    // reschedules itself from looping within one frame.
    host->invoke("inner", 0.0, [&] { fired.emplace_back("inner", app.time()); });
    fired.emplace_back("outer", app.time());
  });
  app.runFor(0.1);  // exactly 6 frames
  ASSERT_EQ(fired.size(), 1u);
  app.step();
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_GT(fired[1].second, fired[0].second);
}

}  // namespace
}  // namespace tarrow::test
