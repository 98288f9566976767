#include "server/backend/WorkQueue.h"

namespace tarrow::backend {

WorkQueue::WorkQueue(size_t threads, size_t maxQueued) : maxQueued_(maxQueued) {
  for (size_t i = 0; i < (threads < 1 ? 1 : threads); ++i) threads_.emplace_back([this] { run(); });
}

WorkQueue::~WorkQueue() { stop(); }

bool WorkQueue::tryPush(Job job) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= maxQueued_) return false;
    jobs_.push_back(std::move(job));
    wake = sleeping_ > 0;  // a busy worker takes it without a wake-up
  }
  if (wake) changed_.notify_one();
  return true;
}

void WorkQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkQueue::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (jobs_.empty() && !stopping_) {
        ++sleeping_;
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        --sleeping_;
      }
      if (jobs_.empty()) return;  // stopping, and nothing is left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace tarrow::backend
