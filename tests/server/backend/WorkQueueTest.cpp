// The request threads' queue: bounded, never leaves a job behind a stuck worker, and finishes
// what it took before it stops.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "server/backend/WorkQueue.h"

namespace tarrow::backend {
namespace {

TEST(WorkQueue, AJobBehindAStuckWorkerStillRuns) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> started, second;
  WorkQueue queue(2, 8);  // last: joins its threads before what they use goes
  ASSERT_TRUE(queue.tryPush([&] {
    started.set_value();
    released.wait();
  }));
  started.get_future().wait();
  ASSERT_TRUE(queue.tryPush([&] { second.set_value(); }));
  // Only the other (sleeping) worker can run it, so this returns only if it was woken.
  EXPECT_EQ(second.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  release.set_value();
}

TEST(WorkQueue, AFullQueueRefusesAndAStopRunsWhatWasQueued) {
  std::atomic<int> ran{0};
  std::promise<void> release;
  auto released = release.get_future().share();
  {
    std::promise<void> started;
    WorkQueue queue(1, 2);
    ASSERT_TRUE(queue.tryPush([&] {
      started.set_value();
      released.wait();
      ++ran;
    }));
    started.get_future().wait();
    EXPECT_TRUE(queue.tryPush([&] { ++ran; }));
    EXPECT_TRUE(queue.tryPush([&] { ++ran; }));
    EXPECT_FALSE(queue.tryPush([&] { ++ran; }));
    release.set_value();
    queue.stop();
    EXPECT_FALSE(queue.tryPush([&] { ++ran; }));
  }
  EXPECT_EQ(ran.load(), 3);
}

}  // namespace
}  // namespace tarrow::backend
