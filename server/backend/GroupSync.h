#pragma once
// Group sync: one sync of a log file to disk vouches for every commit written to it before the
// sync began. A committer that finds a sync running waits for it to end and then shares the
// next one with every commit that arrived meanwhile, so the writes of the next batch run while
// the last batch syncs, and a sync serves all the commits that queued up during the one before.
//
// After a failed sync nothing more is vouched for: the kernel may have dropped the pages it
// could not write, so a later sync that succeeds says nothing about them.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tarrow::backend {

class GroupSync {
 public:
  /// Syncs the log to disk; empty on success, else what went wrong.
  using Sync = std::function<std::string()>;

  explicit GroupSync(Sync sync) : sync_(std::move(sync)) {}

  /// Counts a commit whose data is written (handed to the kernel); returns its number.
  uint64_t written();
  /// Returns once a sync that began after commit `number` was written has ended: empty when it
  /// reached the disk, else the fault.
  std::string durable(uint64_t number);

 private:
  Sync sync_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t written_ = 0;  ///< commits written
  uint64_t synced_ = 0;   ///< commits on disk
  bool syncing_ = false;
  std::string fault_;     ///< the failed sync's fault, once one failed
};

}  // namespace tarrow::backend
