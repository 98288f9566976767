#include "server/backend/GroupSync.h"

namespace tarrow::backend {

uint64_t GroupSync::written() {
  std::lock_guard lock(mutex_);
  return ++written_;
}

std::string GroupSync::durable(uint64_t number) {
  std::unique_lock lock(mutex_);
  while (synced_ < number && fault_.empty()) {
    if (syncing_) {  // began before this commit, perhaps: wait, then see
      changed_.wait(lock);
      continue;
    }
    syncing_ = true;
    uint64_t covers = written_;  // every commit counted so far is in the kernel's hands
    lock.unlock();
    std::string fault = sync_();
    lock.lock();
    syncing_ = false;
    if (fault.empty()) synced_ = covers;
    else fault_ = "sync to disk failed: " + fault;
    changed_.notify_all();
  }
  return synced_ >= number ? std::string() : fault_;
}

}  // namespace tarrow::backend
