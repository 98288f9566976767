#include "server/backend/SqliteDatabase.h"

#include <chrono>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>

#include "server/backend/GroupSync.h"
#include "server/backend/WorkQueue.h"

namespace tarrow::backend {

namespace {

/// SQLite keeps allocation statistics by default, which puts one process-wide mutex on every
/// allocation; nothing here reads them. Only possible before SQLite initialises itself.
void configureOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_initialize();
  });
}

/// Modes in which every commit reaches the disk before it is acknowledged.
bool syncsEveryCommit(const std::string& synchronous) { return synchronous == "FULL" || synchronous == "EXTRA"; }

/// The log file of a database in WAL mode, open for syncing; it exists once a connection has
/// begun a transaction, and stays while any connection is open (the writer's always is).
class LogFile {
 public:
  ~LogFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  /// Opens the log unless already open; throws StoreError (this write fails, the next tries again).
  void open(const std::filesystem::path& database) {
    if (fd_ >= 0) return;
    std::string path = database.string() + "-wal";
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw StoreError("cannot open " + path + " to sync it: " + std::strerror(errno));
  }
  /// Empty once what was written to the log is on disk, else the fault.
  std::string sync() const { return ::fdatasync(fd_) == 0 ? std::string() : std::strerror(errno); }

 private:
  int fd_ = -1;
};

}  // namespace

/// Group commit. One write transaction at a time holds the turn and runs its statements inside
/// its own savepoint of the shared transaction, so its failure undoes only its own statements.
/// A write that keeps its savepoint waits for the shared transaction's COMMIT; the write ending
/// its turn commits when no other write is queued (or the batch is full), so the writes that
/// queued during one commit's sync to disk share the next one.
///
/// Whole transactions (run()) queue as jobs instead of waiting for a turn each: the thread that
/// takes the turn runs every queued job back to back, its own and the other threads', commits,
/// and wakes them all, so a batch costs one hand-over between threads instead of one per write.
///
/// Where every commit must reach the disk (FULL, EXTRA), the turn ends with the COMMIT having
/// written the log, before it is synced: the writer connection runs NORMAL, and the committer
/// syncs the log itself (GroupSync) after giving up the turn, so the next batch runs its
/// statements during the sync, and one sync covers every batch committed while the last ran.
/// The batch's writes are answered only after that sync.
class SqliteWriter {
 public:
  SqliteWriter(std::filesystem::path file, std::string synchronous, std::shared_ptr<CommitStats> stats)
      : file_(std::move(file)), synchronous_(std::move(synchronous)), stats_(std::move(stats)) {
    if (!syncsEveryCommit(synchronous_)) return;
    groupSync_ = std::make_unique<GroupSync>([this] { return log_.sync(); });
  }

  /// Waits for the turn and opens the caller's savepoint (and the shared transaction when none
  /// is open).
  void join() {
    WorkQueue::Waiting waiting;
    std::unique_lock lock(mutex_);
    ++queued_;
    changed_.wait(lock, [&] { return !busy_; });
    --queued_;
    busy_ = true;
    lock.unlock();
    try {
      openBatch();
      db_->query("SAVEPOINT write");
    } catch (const StoreError&) {
      lock.lock();
      endTurn(lock);
      throw;
    }
  }

  SqliteDatabase& connection() { return *db_; }

  /// Ends the caller's savepoint, kept or undone, and gives up the turn. A kept one returns once
  /// the shared transaction holding it is on disk; throws StoreError when that commit failed.
  void leave(bool keep) {
    WorkQueue::Waiting waiting;
    std::shared_ptr<Batch> mine;
    try {
      mine = endSavepoint(keep);
    } catch (const StoreError&) {
      endTurnAndUnlock();
      throw;
    }
    std::unique_lock lock(mutex_);
    endTurn(lock);
    if (!mine) return;
    changed_.wait(lock, [&] { return mine->done; });
    if (!mine->error.empty()) throw StoreError(mine->error);
  }

  /// One whole write transaction (see Database::transact), queued for whichever thread holds
  /// the turn next; this thread takes the turn itself when it is free.
  void run(const std::function<bool(Database&)>& body) {
    Job job{&body};
    WorkQueue::Waiting waiting;  // for the turn or the commit, mostly
    std::unique_lock lock(mutex_);
    jobs_.push_back(&job);
    for (;;) {
      job.wake.wait(lock, [&] { return job.settled() || (!job.taken && !busy_); });
      if (job.settled()) break;
      busy_ = true;
      runQueued(lock);
      endTurn(lock);
    }
    if (job.failure) std::rethrow_exception(job.failure);
    if (job.batch && !job.batch->error.empty()) throw StoreError(job.batch->error);
  }

 private:
  struct Job;
  struct Batch {
    size_t members = 0;  ///< kept savepoints
    bool done = false;
    std::string error;   ///< empty when the commit reached the disk
    std::vector<Job*> jobs;  ///< the members that are queued jobs, whose threads wait for the outcome
  };
  struct Job {
    const std::function<bool(Database&)>* body;
    /// Its thread waits here (with `mutex_`) for the turn or the outcome: only the threads that
    /// have something to do are woken, never all of them.
    std::condition_variable wake;
    bool taken = false;              ///< a turn holder has it
    bool ended = false;              ///< rolled back, or failed before it could be kept
    std::exception_ptr failure;      ///< what `body` (or its savepoint) threw
    std::shared_ptr<Batch> batch;    ///< the shared transaction holding it, once kept
    bool settled() const { return ended || (batch && batch->done); }
  };
  /// A bound on the writes one commit holds, so a steady stream of writes still commits.
  static constexpr size_t kMaxBatch = 256;
  /// Log pages after which a commit copies the log into the database file. The copy runs inside
  /// the turn with two syncs of its own, and the pages the writes touch again and again are
  /// copied once however long the log grew, so a longer log (40 MB at most) costs the turn less
  /// than SQLite's 1000 pages do.
  static constexpr int kCheckpointPages = 10000;

  /// With the turn held: opens the writer connection on the first write and the shared
  /// transaction when none is open.
  void openBatch() {
    if (!db_) {
      OpenedDatabase opened = SqliteDatabase::open(file_, nullptr, groupSync_ ? "NORMAL" : synchronous_);
      if (!opened.database) throw StoreError(opened.error);
      db_.reset(static_cast<SqliteDatabase*>(opened.database.release()));
      db_->script("PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages));
    }
    if (!batch_) {
      db_->query("BEGIN IMMEDIATE");
      if (groupSync_) {
        try {
          log_.open(file_);
        } catch (const StoreError&) {
          db_->query("ROLLBACK");
          throw;
        }
      }
      batch_ = std::make_shared<Batch>();
    }
  }

  /// With the turn held: releases (keep) or undoes the open savepoint. A kept one joins the
  /// shared transaction, which is returned; throws StoreError when the release failed (undone).
  std::shared_ptr<Batch> endSavepoint(bool keep) {
    if (!keep) {
      undo();
      return nullptr;
    }
    try {
      db_->query("RELEASE write");
    } catch (const StoreError&) {
      undo();
      throw;
    }
    ++batch_->members;
    return batch_;
  }

  /// With the turn held and `lock` locked: runs the queued jobs in turn, each in its own
  /// savepoint, until none is left or the batch is full.
  void runQueued(std::unique_lock<std::mutex>& lock) {
    // Takes every queued job at once and runs them with the lock released, so the threads that
    // queue meanwhile never hold the turn holder up between two jobs.
    std::vector<Job*> round;
    while (!jobs_.empty() && !(batch_ && batch_->members >= kMaxBatch)) {
      size_t room = kMaxBatch - (batch_ ? batch_->members : 0);
      round.clear();
      for (; !jobs_.empty() && round.size() < room; jobs_.pop_front()) {
        round.push_back(jobs_.front());
        round.back()->taken = true;
      }
      lock.unlock();
      for (Job* job : round) runJob(*job);
      lock.lock();
      for (Job* job : round) {
        job->ended = !job->batch;
        if (job->batch) job->batch->jobs.push_back(job);  // answered with the commit
        else job->wake.notify_one();                      // answered now
      }
    }
  }

  /// With the turn held (and `mutex_` not): runs the job in its own savepoint. Its thread reads
  /// the outcome only once the job is marked ended or its batch done, under `mutex_`.
  void runJob(Job& job) {
    try {
      openBatch();
      db_->query("SAVEPOINT write");
      bool keep = false;
      try {
        keep = (*job.body)(*db_);
      } catch (...) {
        undo();
        throw;
      }
      job.batch = endSavepoint(keep);
    } catch (...) {
      job.failure = std::current_exception();
    }
  }

  /// Rolls back the caller's savepoint; should that fail, the whole shared transaction fails.
  void undo() {
    try {
      if (!sqlite3_get_autocommit(db_->db_)) {
        db_->query("ROLLBACK TO write");
        db_->query("RELEASE write");
        return;
      }
    } catch (const StoreError&) {
    }
    fail(std::string("the shared write transaction was lost: ") + sqlite3_errmsg(db_->db_));
  }

  /// Ends the shared transaction with an error for every write it held.
  void fail(const std::string& error) {
    if (!sqlite3_get_autocommit(db_->db_)) sqlite3_exec(db_->db_, "ROLLBACK", nullptr, nullptr, nullptr);
    finish(error);
  }

  void finish(const std::string& error) {
    auto batch = std::move(batch_);
    if (!batch) return;
    std::lock_guard lock(mutex_);
    settle(*batch, error);
  }

  /// With `mutex_` held: answers every write of the batch.
  void settle(Batch& batch, const std::string& error) {
    batch.error = error;
    batch.done = true;
    for (Job* job : batch.jobs) job->wake.notify_one();
    if (batch.members > batch.jobs.size()) changed_.notify_all();  // writes made statement by statement
  }

  void endTurnAndUnlock() {
    std::unique_lock lock(mutex_);
    endTurn(lock);
  }

  /// Called with the turn held and `lock` locked; commits the shared transaction unless more
  /// writes are about to join it, gives up the turn, and then waits for the commit to be on disk.
  void endTurn(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<Batch> committed;
    std::string error;
    uint64_t written = 0;
    auto started = std::chrono::steady_clock::now();
    if (batch_ && ((queued_ == 0 && jobs_.empty()) || batch_->members >= kMaxBatch)) {
      lock.unlock();
      try {
        db_->query("COMMIT");
        if (groupSync_) written = groupSync_->written();
      } catch (const StoreError& e) {
        error = std::string("commit failed: ") + e.what();
        if (!sqlite3_get_autocommit(db_->db_)) sqlite3_exec(db_->db_, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      committed = std::move(batch_);
      lock.lock();
    }
    busy_ = false;
    // Wakes the writes waiting for the turn and the thread of the first queued job, which takes
    // the turn for every queued job; the batch's own waiters are woken once it is settled.
    if (queued_ > 0) changed_.notify_all();
    if (!jobs_.empty()) jobs_.front()->wake.notify_one();
    if (!committed) return;
    if (written) {
      lock.unlock();
      error = groupSync_->durable(written);
      lock.lock();
    }
    if (stats_ && error.empty())
      stats_->observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                      committed->members);
    settle(*committed, error);
  }

  std::filesystem::path file_;
  std::string synchronous_;
  std::shared_ptr<CommitStats> stats_;  ///< where commits are counted, if anywhere
  std::unique_ptr<GroupSync> groupSync_;  ///< syncs the log after the turn (FULL, EXTRA); else none
  LogFile log_;  ///< the log GroupSync syncs, opened with the first shared transaction
  std::mutex mutex_;
  /// For the writes made statement by statement (join, leave): the turn came free or a batch
  /// settled, and every such waiter checks its own condition. Queued jobs wait on their own.
  std::condition_variable changed_;
  bool busy_ = false;       ///< a write holds the turn
  size_t queued_ = 0;       ///< writes waiting for the turn (join)
  std::deque<Job*> jobs_;   ///< whole transactions waiting to be run (run)
  // Only the holder of the turn touches these two.
  std::unique_ptr<SqliteDatabase> db_;  ///< the writer connection, opened on the first write
  std::shared_ptr<Batch> batch_;        ///< the open shared transaction, if any
};

std::shared_ptr<SqliteWriter> SqliteDatabase::writerFor(const std::filesystem::path& file,
                                                        const std::string& synchronous,
                                                        std::shared_ptr<CommitStats> stats) {
  return std::make_shared<SqliteWriter>(file, synchronous, std::move(stats));
}

bool SqliteDatabase::validSynchronous(const std::string& mode) {
  return mode == "OFF" || mode == "NORMAL" || mode == "FULL" || mode == "EXTRA";
}

OpenedDatabase SqliteDatabase::open(const std::filesystem::path& file, std::shared_ptr<SqliteWriter> writer,
                                    const std::string& synchronous) {
  if (!validSynchronous(synchronous))
    return {nullptr, "unknown SQLite synchronous mode " + synchronous + " (OFF, NORMAL, FULL or EXTRA)"};
  configureOnce();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close(raw);
    return {nullptr, "cannot open " + file.string() + ": " + why};
  }
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(raw, std::move(writer)));
  try {
    sqlite3_busy_timeout(raw, 5000);
    auto mode = db->query("PRAGMA journal_mode=WAL");
    if (mode.empty() || !mode[0][0] || *mode[0][0] != "wal")
      return {nullptr, "cannot switch " + file.string() + " to WAL mode"};
    // FULL: a commit is on disk before it is acknowledged. NORMAL never corrupts the file either,
    // but a power cut may lose the last commits.
    db->script("PRAGMA synchronous=" + synchronous + "; PRAGMA foreign_keys=ON");
  } catch (const StoreError& e) {
    return {nullptr, e.what()};
  }
  return {std::move(db), {}};
}

SqliteDatabase::~SqliteDatabase() {
  // A write left open would hold the turn of every writer of the file.
  if (writing_) {
    try {
      rollback();
    } catch (const StoreError&) {
    }
  }
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteDatabase::begin() {
  if (!writer_) return (void)query("BEGIN IMMEDIATE");
  writer_->join();
  writing_ = true;
}

void SqliteDatabase::commit() {
  if (!writer_) return (void)query("COMMIT");
  writing_ = false;  // whatever the outcome, the savepoint is over
  writer_->leave(true);
}

void SqliteDatabase::rollback() {
  if (!writer_) return (void)query("ROLLBACK");
  if (!writing_) return;  // a failed commit already ended it
  writing_ = false;
  writer_->leave(false);
}

void SqliteDatabase::transact(const std::function<bool(Database&)>& body) {
  if (!writer_) return Database::transact(body);
  writer_->run(body);
}

void SqliteDatabase::analyze() {
  // A sampled ANALYZE: a thousand rows per index are enough to rank the indexes. It writes
  // its table, so it goes through the writer like any other write.
  begin();
  try {
    script("PRAGMA analysis_limit=1000");
    script("ANALYZE");
    commit();
  } catch (const StoreError&) {
    rollback();
    throw;
  }
}

void SqliteDatabase::fail(std::string_view what) const {
  throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

sqlite3_stmt* SqliteDatabase::prepared(std::string_view sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    fail("prepare");
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

SqlRows SqliteDatabase::query(std::string_view sql, const std::vector<SqlValue>& params) {
  if (writing_) return writer_->connection().query(sql, params);
  sqlite3_stmt* stmt = prepared(sql);
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); }
  } reset{stmt};
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
    throw StoreError("parameter count mismatch in: " + std::string(sql));
  for (size_t i = 0; i < params.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    if (auto* n = std::get_if<int64_t>(&params[i])) rc = sqlite3_bind_int64(stmt, index, *n);
    else if (auto* s = std::get_if<std::string>(&params[i]))
      rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) fail("bind");
  }
  SqlRows rows;
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail("step");
    SqlRow row;
    int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
      int type = sqlite3_column_type(stmt, c);
      if (type == SQLITE_NULL) {
        row.emplace_back();
      } else if (type == SQLITE_INTEGER) {
        // Read as a number: asking SQLite for its text would allocate a copy inside SQLite.
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, c)).ptr;
        row.emplace_back(std::string(digits, end));
      } else {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void SqliteDatabase::addColumn(std::string_view table, std::string_view column, std::string_view type) {
  // SQLite has no ADD COLUMN IF NOT EXISTS: the table's own description says.
  if (!query("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", {std::string(table), std::string(column)}).empty())
    return;
  script("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column) + " " + std::string(type));
}

void SqliteDatabase::script(std::string_view sql) {
  if (writing_) return writer_->connection().script(sql);
  std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError("script: " + why);
  }
}

}  // namespace tarrow::backend
