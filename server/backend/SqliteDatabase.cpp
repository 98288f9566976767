#include "server/backend/SqliteDatabase.h"

#include <sqlite3.h>

#include <charconv>
#include <mutex>
#include <system_error>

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

}  // namespace

bool SqliteDatabase::validSynchronous(const std::string& mode) {
  return mode == "OFF" || mode == "NORMAL" || mode == "FULL" || mode == "EXTRA";
}

OpenedDatabase SqliteDatabase::open(const std::filesystem::path& file, std::shared_ptr<std::mutex> writer,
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
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteDatabase::begin() {
  // Writers queue here rather than in SQLite's busy handler, which sleeps for milliseconds.
  writing_ = std::unique_lock(*writer_);
  try {
    query("BEGIN IMMEDIATE");
  } catch (...) {
    writing_.unlock();
    throw;
  }
}

void SqliteDatabase::commit() {
  query("COMMIT");
  writing_.unlock();
}

void SqliteDatabase::rollback() {
  struct Release {
    std::unique_lock<std::mutex>& lock;
    ~Release() { if (lock.owns_lock()) lock.unlock(); }
  } release{writing_};
  query("ROLLBACK");
}

void SqliteDatabase::analyze() {
  // A sampled ANALYZE: a thousand rows per index are enough to rank the indexes. It writes
  // its table, so it queues with the other writers.
  script("PRAGMA analysis_limit=1000");
  begin();
  try {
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

void SqliteDatabase::script(std::string_view sql) {
  std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError("script: " + why);
  }
}

}  // namespace tarrow::backend
