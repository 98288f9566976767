/*
 * Exercises coroutines that a component starts and the App resumes while frames are stepped. Host
 * supplies routines that wait on seconds, a frame, a child routine or an outside completion, and
 * each appends to steps as it passes a point, so the order of that vector shows the control flow.
 * The tests also cover how a routine ends early: by being stopped, by throwing, or by its
 * component being disabled or destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Recorder.h"

namespace tarrow::test {
namespace {

struct Host : Component {
  std::vector<std::string> steps;
  Completion<int> answer;

  Routine waitThenCount() {
    steps.push_back("begin");
    co_await seconds(2);
    steps.push_back("after 2s");
    co_await nextFrame();
    steps.push_back("next frame");
  }
  Routine child() {
    co_await seconds(1);
    steps.push_back("child done");
  }
  Routine parent() {
    co_await child();
    steps.push_back("parent resumed");
  }
  Routine awaitAnswer() {
    int v = co_await answer;
    steps.push_back("answer " + std::to_string(v));
  }
  Routine failing() {
    co_await nextFrame();
    throw std::runtime_error("boom");
  }
};

// Lives as a local inside a coroutine frame, so its destructor reports through the flag when that
// frame is destroyed. The pointed-to bool must outlive the routine.
struct Guard {
  bool* flag;
  ~Guard() { *flag = true; }
};

// The app member comes first because the initializer of host uses it.
struct RoutineFixture : ::testing::Test {
  App app;
  Host* host = app.createObject("host")->addComponent<Host>();
};

TEST_F(RoutineFixture, RunsSynchronouslyToFirstAwaitThenOnGameTime) {
  host->startRoutine(host->waitThenCount());
  EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
  app.runFor(1.95);
  EXPECT_EQ(host->steps.size(), 1u);
  // 1.95 s and 0.05 s add up to the 2 s wait, so the resume is expected at this point and not a
  // frame earlier.
  app.runFor(0.05);
  EXPECT_EQ(host->steps.back(), "after 2s");
  app.step();
  EXPECT_EQ(host->steps.back(), "next frame");
  EXPECT_EQ(app.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, ChildRoutineResumesParent) {
  host->startRoutine(host->parent());
  app.runFor(1.1);
  EXPECT_EQ(host->steps, (std::vector<std::string>{"child done", "parent resumed"}));
}

TEST_F(RoutineFixture, OutsideCompletionResumesInTheFrameItArrives) {
  host->startRoutine(host->awaitAnswer());
  app.runFrames(3);
  EXPECT_TRUE(host->steps.empty());
  host->answer.complete(42);
  app.step();
  EXPECT_EQ(host->steps, (std::vector<std::string>{"answer 42"}));
}

TEST_F(RoutineFixture, DroppedWhenComponentDisabledOrDestroyed) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "disabled");
    Host* h = app.createObject("h")->addComponent<Host>();
    bool frameGone = false;
    // The lambda captures nothing and takes its data as parameters, because a coroutine copies its
    // parameters into its frame while captures stay in the lambda object, which here is a
    // temporary gone before the first resume.
    h->startRoutine([](Host* self, bool* gone) -> Routine {
      Guard g{gone};
      co_await seconds(1);
      self->steps.push_back("must not run");
    }(h, &frameGone));
    if (destroy) app.destroy(&h->gameObject());
    else h->setEnabled(false);
    app.runFor(2.0);
    EXPECT_TRUE(frameGone) << "the routine's frame (and its locals) is destroyed";
    // After destruction h no longer points to a live component, so steps is read only in the
    // disabled case.
    if (!destroy) {
      EXPECT_TRUE(h->steps.empty());
    }
  }
}

TEST_F(RoutineFixture, NotStartedOnAnInactiveComponent) {
  host->setEnabled(false);
  RoutineHandle h = host->startRoutine(host->waitThenCount());
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(host->steps.empty());
  EXPECT_TRUE(app.log().contains("routine not started"));
}

TEST_F(RoutineFixture, StopOneAndAnExceptionEndsOnlyItsRoutine) {
  RoutineHandle a = host->startRoutine(host->waitThenCount());
  host->startRoutine(host->parent());
  host->startRoutine(host->failing());
  host->stopRoutine(a);
  EXPECT_FALSE(a.running());
  app.runFor(3.0);
  // The stopped routine leaves only the "begin" it wrote synchronously at its start. The throwing
  // one was started last and does not keep the parent and child from finishing.
  EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "child done", "parent resumed"}));
  EXPECT_TRUE(app.log().contains("boom"));
}

}  // namespace
}  // namespace tarrow::test
