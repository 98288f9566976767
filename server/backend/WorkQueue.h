#pragma once
// A fixed set of worker threads behind a bounded queue. The network threads hand each request's
// database work here, so a slow query never stalls the sockets; when the queue is full the
// request is refused at once (the caller answers 503) instead of piling up.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarrow::backend {

class WorkQueue {
 public:
  using Job = std::function<void()>;
  WorkQueue(size_t threads, size_t maxQueued);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  /// Queues the job; false (and the job is dropped) when the queue is full or stopping.
  bool tryPush(Job job);
  /// Runs what is queued, then joins the threads. Idempotent.
  void stop();

 private:
  void run();

  size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  size_t sleeping_ = 0;               ///< workers waiting on `changed_`
  std::vector<std::thread> threads_;
};

}  // namespace tarrow::backend
