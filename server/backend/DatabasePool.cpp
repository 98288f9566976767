/*
 * Hands out connections up to a fixed maximum and takes them back. A lease reuses the connection
 * returned last or opens a new one, and waits while neither is possible; its destructor returns
 * the connection, which wakes one waiter.
 */
#include "server/backend/DatabasePool.h"

namespace tarrow::backend {

DatabasePool::DatabasePool(Connect connect, size_t maxConnections, std::unique_ptr<Database> first)
    : connect_(std::move(connect)), max_(maxConnections < 1 ? 1 : maxConnections) {
  if (first) {
    idle_.push_back(std::move(first));
    open_ = 1;
  }
}

DatabasePool::Lease DatabasePool::acquire() {
  std::unique_lock lock(mutex_);
  idleChanged_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
  if (!idle_.empty()) {
    auto db = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(db));
  }
  // Counting the slot before unlocking keeps other threads from passing the maximum while this one
  // connects; forget() releases it when no connection comes back.
  ++open_;
  lock.unlock();
  OpenedDatabase opened = connect_();
  if (!opened.database) {
    forget();
    throw StoreError(opened.error);
  }
  return Lease(*this, std::move(opened.database));
}

void DatabasePool::giveBack(std::unique_ptr<Database> db) {
  if (!db->healthy()) {
    db.reset();
    forget();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
  }
  idleChanged_.notify_one();
}

void DatabasePool::forget() {
  {
    std::lock_guard lock(mutex_);
    --open_;
  }
  idleChanged_.notify_one();
}

}  // namespace tarrow::backend
