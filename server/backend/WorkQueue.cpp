/*
 * Workers take jobs in arrival order, and one mutex guards the queue together with the counts that
 * say how many workers are awake. Pushing a job or entering a Waiting compares the two and wakes
 * at most one sleeper, while the overseer thread goes by the age of the oldest job. Jobs run with
 * the mutex released.
 */
#include "server/backend/WorkQueue.h"

namespace tarrow::backend {

namespace {
thread_local WorkQueue* workerOf = nullptr;  ///< the queue whose worker this thread is
}  // namespace

WorkQueue::Waiting::Waiting() : queue_(workerOf) {
  if (!queue_) return;
  bool wake;
  {
    std::lock_guard lock(queue_->mutex_);
    ++queue_->waiting_;
    // This worker has just left the awake count. With two workers, one of them asleep, and one job
    // queued, awake() drops from 1 to 0, and 1 > 0 wakes the sleeper.
    wake = queue_->sleeping_ > 0 && queue_->jobs_.size() > queue_->awake();
  }
  if (wake) queue_->jobsChanged_.notify_one();
}

WorkQueue::Waiting::~Waiting() {
  if (!queue_) return;
  std::lock_guard lock(queue_->mutex_);
  --queue_->waiting_;
  if (queue_->overseerWaiting_) queue_->awakeChanged_.notify_one();
}

WorkQueue::WorkQueue(size_t threads, size_t maxQueued) : maxQueued_(maxQueued) {
  std::lock_guard lock(mutex_);  // the threads start once the vector is complete
  for (size_t i = 0; i < (threads < 1 ? 1 : threads); ++i) workers_.emplace_back([this] { work(); });
  overseer_ = std::thread([this] { oversee(); });
}

WorkQueue::~WorkQueue() { stop(); }

size_t WorkQueue::depth() {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

bool WorkQueue::tryPush(Job job) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= maxQueued_) return false;
    jobs_.push_back({std::move(job), std::chrono::steady_clock::now()});
    wake = sleeping_ > 0 && jobs_.size() > awake();
  }
  if (wake) jobsChanged_.notify_one();
  return true;
}

void WorkQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
  }
  jobsChanged_.notify_all();
  awakeChanged_.notify_all();
  // Joined without the mutex, because the workers need it to drain the queue and leave.
  for (auto& t : workers_) t.join();
  if (overseer_.joinable()) overseer_.join();
  std::lock_guard lock(mutex_);
  workers_.clear();
}

void WorkQueue::work() {
  workerOf = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (jobs_.empty() && !stopping_) {
      ++sleeping_;
      jobsChanged_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      --sleeping_;
      if (overseerWaiting_) awakeChanged_.notify_one();
    }
    // A stop alone does not end a worker: it goes on taking jobs until the queue is empty.
    if (jobs_.empty()) return;  // stopping, and nothing is left
    Job job = std::move(jobs_.front().job);
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job holds goes before the lock is taken again
    lock.lock();
  }
}

void WorkQueue::oversee() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (awake() == 0) {  // every worker sleeps: the next job wakes one itself
      overseerWaiting_ = true;
      awakeChanged_.wait(lock, [&] { return stopping_ || awake() > 0; });
      overseerWaiting_ = false;
      continue;
    }
    if (!jobs_.empty() && sleeping_ > 0 && std::chrono::steady_clock::now() - jobs_.front().at >= kPatience)
      jobsChanged_.notify_one();
    // No predicate is needed: whether a notice or the time-out ends the wait, the loop checks
    // everything again.
    awakeChanged_.wait_for(lock, kPatience);
  }
}

}  // namespace tarrow::backend
