/*
 * Picks SQLite or PostgreSQL by the URL's prefix and supplies the default transaction flow with
 * timed commits; an unusable URL still yields a connector, which returns the error when it is
 * called.
 */
#include "server/backend/Database.h"

#include <chrono>

#include "server/backend/PostgresDatabase.h"
#include "server/backend/SqliteDatabase.h"

namespace tarrow::backend {

void Database::commit() {
  auto started = std::chrono::steady_clock::now();
  query("COMMIT");
  // Reached only when COMMIT did not throw, so a failed commit is not counted.
  if (commitStats_) commitStats_->observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1);
}

void Database::transact(const std::function<bool(Database&)>& body) {
  begin();
  bool keep = false;
  try {
    keep = body(*this);
  } catch (...) {
    rollback();
    throw;
  }
  // Kept outside the try block: a commit that throws goes straight to the caller, with no rollback
  // attempted after it.
  if (keep) commit();
  else rollback();
}

Connector connectorFor(const std::string& url, const DatabaseOptions& options) {
  constexpr std::string_view sqlite = "sqlite:";
  if (url.rfind(sqlite, 0) == 0) {
    std::string path = url.substr(sqlite.size());
    if (path.empty()) return [] { return OpenedDatabase{nullptr, "the sqlite: URL names no file"}; };
    // Made once here and captured by the lambda, so the connections this connector opens share one
    // writer.
    auto writer = SqliteDatabase::writerFor(path, options.sqliteSynchronous, options.commitStats);
    return [path, writer, sync = options.sqliteSynchronous] { return SqliteDatabase::open(path, writer, sync); };
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return [url, stats = options.commitStats] {
      OpenedDatabase opened = PostgresDatabase::open(url);
      if (opened.database) opened.database->setCommitStats(stats);
      return opened;
    };
  return [] { return OpenedDatabase{nullptr, "unknown database URL (use sqlite:PATH or postgresql://…)"}; };
}

OpenedDatabase openDatabase(const std::string& url, const DatabaseOptions& options) {
  return connectorFor(url, options)();
}

}  // namespace tarrow::backend
