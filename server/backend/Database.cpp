#include "server/backend/Database.h"

#include "server/backend/PostgresDatabase.h"
#include "server/backend/SqliteDatabase.h"

namespace tarrow::backend {

OpenedDatabase openDatabase(const std::string& url) {
  constexpr std::string_view sqlite = "sqlite:";
  if (url.rfind(sqlite, 0) == 0) {
    std::string path = url.substr(sqlite.size());
    if (path.empty()) return {nullptr, "the sqlite: URL names no file"};
    return SqliteDatabase::open(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return PostgresDatabase::open(url);
  return {nullptr, "unknown database URL (use sqlite:PATH or postgresql://…)"};
}

}  // namespace tarrow::backend
