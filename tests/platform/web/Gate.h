#pragma once
// Holds a server handler until the test opens it, so a transfer stays in flight on demand.
// A handler never waits longer than a few seconds, so a failing test cannot hang teardown.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarrow::test {

class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace tarrow::test
