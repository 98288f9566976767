/*
 * Turns a database URL into a connector that opens connections, and supplies the default write
 * transaction. The URL's prefix picks SQLite or PostgreSQL; a URL that fits neither still yields a
 * connector, whose calls return an error text and no database.
 */
#include "server/backend/Database.h"

#include "server/backend/PostgresDatabase.h"
#include "server/backend/SqliteDatabase.h"

namespace tarrow::backend {

void Database::transact(const std::function<bool(Database&)>& body) {
  begin();
  bool keep = false;
  try {
    keep = body(*this);
  } catch (...) {
    rollback();
    throw;
  }
  // Outside the try block, so a commit that throws is not followed by a rollback: only one of the
  // two runs after begin().
  if (keep) commit();
  else rollback();
}

Connector connectorFor(const std::string& url, const DatabaseOptions& options) {
  constexpr std::string_view sqlite = "sqlite:";
  if (url.rfind(sqlite, 0) == 0) {
    std::string path = url.substr(sqlite.size());
    if (path.empty()) return [] { return OpenedDatabase{nullptr, "the sqlite: URL names no file"}; };
    // Obtained once and captured, so every connection this connector opens is given the same
    // writer.
    auto writer = SqliteDatabase::writerFor(path, options.sqliteSynchronous);
    return [path, writer, sync = options.sqliteSynchronous] { return SqliteDatabase::open(path, writer, sync); };
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return [url] { return PostgresDatabase::open(url); };
  return [] { return OpenedDatabase{nullptr, "unknown database URL (use sqlite:PATH or postgresql://…)"}; };
}

OpenedDatabase openDatabase(const std::string& url, const DatabaseOptions& options) {
  return connectorFor(url, options)();
}

}  // namespace tarrow::backend
