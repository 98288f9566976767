#pragma once
// The embedded store: one SQLite file in WAL mode, so readers never wait for the writer.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/backend/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarrow::backend {

class SqliteDatabase : public Database {
 public:
  /// Opens (creating when absent) the file; the result holds the reason on failure. `writer`
  /// is shared by the connections of this process that write the file; `synchronous` is
  /// SQLite's durability mode (OFF, NORMAL, FULL or EXTRA).
  static OpenedDatabase open(const std::filesystem::path& file, std::shared_ptr<std::mutex> writer,
                             const std::string& synchronous = "FULL");
  static bool validSynchronous(const std::string& mode);
  ~SqliteDatabase() override;

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params = {}) override;
  void script(std::string_view sql) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  void analyze() override;
  std::string_view idColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  void lockAccounts() override {}  // BEGIN IMMEDIATE already holds the only write lock
  bool healthy() const override { return true; }

 private:
  SqliteDatabase(sqlite3* db, std::shared_ptr<std::mutex> writer) : db_(db), writer_(std::move(writer)) {}
  sqlite3_stmt* prepared(std::string_view sql);
  [[noreturn]] void fail(std::string_view what) const;

  sqlite3* db_;
  std::shared_ptr<std::mutex> writer_;
  std::unique_lock<std::mutex> writing_;  ///< held from begin() to the end of the transaction
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;  // prepared once per connection
};

}  // namespace tarrow::backend
