#pragma once
// The embedded store: one SQLite file in WAL mode, so readers never wait for the writer.
// Writes go through one writer connection shared by the connections of a process, with group
// commit: each write transaction is a savepoint inside a shared transaction, and the writes
// that queue up while one commit syncs to disk are committed (and synced) together. A write's
// commit() returns only once the shared transaction holding it is on disk.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "server/backend/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarrow::backend {

/// The writer connection of one file and the shared transaction on it (SqliteDatabase.cpp).
class SqliteWriter;

class SqliteDatabase : public Database {
 public:
  /// The writer the connections of one file in this process share; `synchronous` is SQLite's
  /// durability mode (OFF, NORMAL, FULL or EXTRA).
  static std::shared_ptr<SqliteWriter> writerFor(const std::filesystem::path& file, const std::string& synchronous,
                                                 std::shared_ptr<CommitStats> stats = {});
  /// Opens (creating when absent) the file; the result holds the reason on failure.
  static OpenedDatabase open(const std::filesystem::path& file, std::shared_ptr<SqliteWriter> writer,
                             const std::string& synchronous = "FULL");
  static bool validSynchronous(const std::string& mode);
  ~SqliteDatabase() override;

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params = {}) override;
  void script(std::string_view sql) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  void transact(const std::function<bool(Database&)>& body) override;
  void analyze() override;
  std::string_view idColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  void addColumn(std::string_view table, std::string_view column, std::string_view type) override;
  void lockAccounts() override {}  // BEGIN IMMEDIATE already holds the only write lock
  std::string_view lockRowsClause() const override { return ""; }  // the same
  bool healthy() const override { return true; }

 private:
  friend class SqliteWriter;
  SqliteDatabase(sqlite3* db, std::shared_ptr<SqliteWriter> writer) : db_(db), writer_(std::move(writer)) {}
  sqlite3_stmt* prepared(std::string_view sql);
  [[noreturn]] void fail(std::string_view what) const;

  sqlite3* db_;
  std::shared_ptr<SqliteWriter> writer_;  ///< empty on the writer connection itself
  /// From begin() to the end of the write transaction: statements run on the writer connection.
  bool writing_ = false;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;  // prepared once per connection
};

}  // namespace tarrow::backend
