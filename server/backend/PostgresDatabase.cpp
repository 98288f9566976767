#include "server/backend/PostgresDatabase.h"

#include <libpq-fe.h>

namespace tarrow::backend {

namespace {

struct Result {
  PGresult* r;
  ~Result() { PQclear(r); }
};

std::string firstLine(const char* message) {
  std::string text = message ? message : "unknown error";
  if (auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

OpenedDatabase PostgresDatabase::open(const std::string& url) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string why = firstLine(PQerrorMessage(conn));
    PQfinish(conn);
    return {nullptr, "cannot connect to PostgreSQL: " + why};
  }
  std::unique_ptr<PostgresDatabase> db(new PostgresDatabase(conn));
  try {
    db->script("SET client_min_messages = warning");
  } catch (const StoreError& e) {
    return {nullptr, e.what()};
  }
  return {std::move(db), {}};
}

PostgresDatabase::~PostgresDatabase() { PQfinish(conn_); }

bool PostgresDatabase::healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

std::string PostgresDatabase::numbered(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  for (char c : sql) {
    if (c == '?') out += "$" + std::to_string(++n);
    else out += c;
  }
  return out;
}

SqlRows PostgresDatabase::query(std::string_view sql, const std::vector<SqlValue>& params) {
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  for (size_t i = 0; i < params.size(); ++i) {
    if (auto* n = std::get_if<int64_t>(&params[i])) texts[i] = std::to_string(*n);
    else if (auto* s = std::get_if<std::string>(&params[i])) texts[i] = *s;
    else continue;  // NULL
    values[i] = texts[i].c_str();
  }
  const std::string* name = prepared(sql, static_cast<int>(params.size()));
  Result result{name ? PQexecPrepared(conn_, name->c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                                      nullptr, 0)
                     : PQexecParams(conn_, numbered(sql).c_str(), static_cast<int>(params.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0)};
  auto status = PQresultStatus(result.r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw StoreError("query: " + firstLine(PQresultErrorMessage(result.r)));
  SqlRows rows;
  int count = PQntuples(result.r), columns = PQnfields(result.r);
  rows.reserve(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r) {
    SqlRow row;
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result.r, r, c)) row.emplace_back();
      else row.emplace_back(std::string(PQgetvalue(result.r, r, c), static_cast<size_t>(PQgetlength(result.r, r, c))));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::string* PostgresDatabase::prepared(std::string_view sql, int parameters) {
  if (auto it = statements_.find(sql); it != statements_.end()) return &it->second;
  // Only data statements are kept: transaction control and the like run as they come.
  std::string_view head = sql.substr(0, 6);
  if (head != "SELECT" && head != "INSERT" && head != "UPDATE" && head != "DELETE") return nullptr;
  std::string name = "q" + std::to_string(statements_.size() + 1);
  Result made{PQprepare(conn_, name.c_str(), numbered(sql).c_str(), parameters, nullptr)};
  if (PQresultStatus(made.r) != PGRES_COMMAND_OK)
    throw StoreError("prepare: " + firstLine(PQresultErrorMessage(made.r)));
  return &statements_.emplace(std::string(sql), std::move(name)).first->second;
}

void PostgresDatabase::script(std::string_view sql) {
  std::string text(sql);
  Result result{PQexec(conn_, text.c_str())};
  auto status = PQresultStatus(result.r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw StoreError("script: " + firstLine(PQresultErrorMessage(result.r)));
}

void PostgresDatabase::addColumn(std::string_view table, std::string_view column, std::string_view type) {
  script("ALTER TABLE " + std::string(table) + " ADD COLUMN IF NOT EXISTS " + std::string(column) + " " +
         std::string(type));
}

void PostgresDatabase::lockAccounts() { script("LOCK TABLE accounts IN SHARE ROW EXCLUSIVE MODE"); }

}  // namespace tarrow::backend
