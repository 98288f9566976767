// Group sync: a commit is vouched for only by a sync that began after it was written; the
// commits that arrive during one sync share the next; after a failed sync nothing more is.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "server/backend/GroupSync.h"

namespace tarrow::backend {
namespace {

/// A disk whose syncs the test lets finish one by one; each sync records how many commits
/// were written when it began (what it can vouch for).
class HeldDisk {
 public:
  std::string sync() {
    std::unique_lock lock(mutex_);
    began_.push_back(written_);
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ >= began_.size(); });
    ++finished_;
    return finished_ == failing_ ? "no space left" : "";
  }
  size_t finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  void write() {
    std::lock_guard lock(mutex_);
    ++written_;
  }
  void waitForSyncs(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return began_.size() >= count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  std::vector<uint64_t> began() {
    std::lock_guard lock(mutex_);
    return began_;
  }
  size_t failing_ = 0;  ///< the sync (counted from 1) that fails; 0: none

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t written_ = 0;
  size_t released_ = 0;
  size_t finished_ = 0;
  std::vector<uint64_t> began_;
};

struct Outcome {
  std::string fault;
  size_t syncsEnded;  ///< syncs finished when durable() returned
};

/// Writes one commit to the disk, counts it, and waits for it to be durable, on its own thread.
std::future<Outcome> commit(HeldDisk& disk, GroupSync& sync) {
  disk.write();
  uint64_t number = sync.written();
  return std::async(std::launch::async, [&disk, &sync, number] {
    std::string fault = sync.durable(number);
    return Outcome{fault, disk.finished()};
  });
}

TEST(GroupSync, CommitsWrittenDuringASyncShareTheNextOneAndWaitForIt) {
  HeldDisk disk;
  GroupSync sync([&] { return disk.sync(); });
  auto first = commit(disk, sync);
  disk.waitForSyncs(1);
  // Written while the first sync runs: it cannot vouch for them.
  auto second = commit(disk, sync);
  auto third = commit(disk, sync);
  disk.release();
  auto one = first.get();
  EXPECT_EQ(one.fault, "");
  EXPECT_EQ(one.syncsEnded, 1u);
  disk.waitForSyncs(2);
  disk.release();
  for (auto* later : {&second, &third}) {
    auto outcome = later->get();
    EXPECT_EQ(outcome.fault, "");
    EXPECT_EQ(outcome.syncsEnded, 2u);  // answered only after the sync that began after them
  }
  // One sync for the first commit, one for the two behind it.
  EXPECT_EQ(disk.began(), (std::vector<uint64_t>{1, 3}));
  // Nothing written since: a commit already covered returns at once, without a sync.
  EXPECT_EQ(sync.durable(3), "");
  EXPECT_EQ(disk.began().size(), 2u);
}

TEST(GroupSync, AfterAFailedSyncNoLaterCommitIsVouchedFor) {
  HeldDisk disk;
  disk.failing_ = 2;
  GroupSync sync([&] { return disk.sync(); });
  auto first = commit(disk, sync);
  disk.release();
  EXPECT_EQ(first.get().fault, "");
  auto failed = commit(disk, sync);
  disk.release();
  EXPECT_NE(failed.get().fault.find("no space left"), std::string::npos);
  disk.release();  // a third sync would succeed, but none is asked for
  auto later = commit(disk, sync);
  EXPECT_NE(later.get().fault.find("sync to disk failed"), std::string::npos);
  EXPECT_EQ(sync.durable(1), "");  // what an earlier sync vouched for stays so
  EXPECT_EQ(disk.began().size(), 2u);
}

}  // namespace
}  // namespace tarrow::backend
