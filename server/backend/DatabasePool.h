#pragma once
// A bounded set of database connections shared by the request threads. Each request leases
// one connection for its whole transaction; a connection that broke is dropped, not reused.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/backend/Database.h"

namespace tarrow::backend {

class DatabasePool {
 public:
  using Connect = Connector;

  class Lease {
   public:
    Lease(DatabasePool& pool, std::unique_ptr<Database> db) : pool_(&pool), db_(std::move(db)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() { if (db_) pool_->giveBack(std::move(db_)); }
    Database& operator*() { return *db_; }
    Database* operator->() { return db_.get(); }
    /// Closes the connection instead of returning it (its state is unknown).
    void discard() { db_.reset(); pool_->forget(); }

   private:
    DatabasePool* pool_;
    std::unique_ptr<Database> db_;
  };

  /// `first` is an already open connection that seeds the pool.
  DatabasePool(Connect connect, size_t maxConnections, std::unique_ptr<Database> first);

  /// Waits for an idle connection or opens a new one; throws StoreError when it cannot connect.
  Lease acquire();

 private:
  void giveBack(std::unique_ptr<Database> db);
  void forget();

  Connect connect_;
  size_t max_;
  std::mutex mutex_;
  std::condition_variable idleChanged_;
  std::vector<std::unique_ptr<Database>> idle_;
  size_t open_ = 0;  ///< idle plus leased
};

}  // namespace tarrow::backend
