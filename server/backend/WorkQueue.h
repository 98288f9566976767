#pragma once
// A fixed set of worker threads behind a bounded queue. The network threads hand each request's
// database work here, so a slow query never stalls the sockets; when the queue is full the
// request is refused at once (the caller answers 503) instead of piling up.
//
// Waking a sleeping thread costs far more than a short query, so only as many workers stay
// awake as the queue needs: a job wakes a sleeper when the jobs waiting outnumber the workers
// awake, and an overseer wakes one more when the oldest job has waited `kPatience` (a worker
// held up by a slow query or a lock then never holds up the jobs behind it for long).
#include <chrono>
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
  static constexpr std::chrono::microseconds kPatience{1000};

  WorkQueue(size_t threads, size_t maxQueued);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  /// Held by a worker while it waits on the disk or the database server (a commit's sync, a
  /// round trip): meanwhile it is not counted awake, so a queued job wakes a sleeper instead of
  /// waiting for it. Does nothing on other threads.
  class Waiting {
   public:
    Waiting();
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

   private:
    WorkQueue* queue_;
  };

  /// Queues the job; false (and the job is dropped) when the queue is full or stopping.
  bool tryPush(Job job);
  /// Jobs waiting for a thread right now.
  size_t depth();
  /// Runs what is queued, then joins the threads. Idempotent.
  void stop();

 private:
  struct Queued {
    Job job;
    std::chrono::steady_clock::time_point at;
  };
  void work();
  void oversee();
  size_t awake() const { return workers_.size() - sleeping_ - waiting_; }

  size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable jobsChanged_, awakeChanged_;
  std::deque<Queued> jobs_;
  bool stopping_ = false;
  size_t sleeping_ = 0;         ///< workers waiting for a job
  size_t waiting_ = 0;          ///< workers inside a Waiting
  bool overseerWaiting_ = false;  ///< the overseer sleeps until a worker is awake
  std::vector<std::thread> workers_;
  std::thread overseer_;
};

}  // namespace tarrow::backend
