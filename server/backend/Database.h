#pragma once
// One connection to the SQL database that holds the accounts. The backend writes each query
// once, with "?" placeholders and only bound values; a connection kind runs it in its dialect.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/backend/BackendMetrics.h"

namespace tarrow::backend {

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
/// One result row; a NULL column reads as an empty optional.
using SqlRow = std::vector<std::optional<std::string>>;
using SqlRows = std::vector<SqlRow>;

/// A database fault (lost connection, broken schema, full disk). Requests answer it as an
/// internal fault; it never reaches a caller outside the backend.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  virtual ~Database() = default;
  /// Runs one statement with its "?" parameters bound in order; throws StoreError.
  virtual SqlRows query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  /// Runs one statement whose rows are not read. Inside a write transaction a connection may send
  /// it along with the next query() or the commit instead of waiting for its answer (PostgreSQL
  /// pipelines them: one round trip for them all), so its fault may surface there; throws
  /// StoreError.
  virtual void execute(std::string_view sql, const std::vector<SqlValue>& params = {}) { query(sql, params); }
  /// Runs several ";"-separated statements that take no parameters (schema set-up).
  virtual void script(std::string_view sql) = 0;
  /// A write transaction; after begin() commit() or rollback() follows (a rollback() after a
  /// commit() that threw does nothing: the failed commit already ended the transaction).
  virtual void begin() { query("BEGIN"); }
  virtual void commit();
  virtual void rollback() { query("ROLLBACK"); }
  /// One write transaction as a whole: `body` runs its statements on the connection it is given
  /// and returns true to commit or false to roll back; an exception rolls back and is rethrown.
  /// Returns once the outcome is settled (a commit durable). A store may run `body` on another
  /// thread and connection, so `body` touches only that connection and what it captures.
  virtual void transact(const std::function<bool(Database&)>& body);
  /// Gathers the statistics the query planner chooses indexes by (bounded work).
  virtual void analyze() = 0;
  /// The column type of an auto-numbered primary key.
  virtual std::string_view idColumn() const = 0;
  /// Schema upkeep for tables made by an older backend: adds the column (name and type, with
  /// any default) unless the table already has one of that name.
  virtual void addColumn(std::string_view table, std::string_view column, std::string_view type) = 0;
  /// Inside a write transaction: holds off other writers of the accounts table until commit,
  /// for a check-then-claim of a value that may not be unique by index (nicknames).
  virtual void lockAccounts() = 0;
  /// What ends a SELECT inside a write transaction so the rows it reads stay this
  /// transaction's until commit (a concurrent writer of them waits, then reads what it leaves).
  virtual std::string_view lockRowsClause() const = 0;
  /// False once the connection is known to be unusable, so a pool drops it.
  virtual bool healthy() const = 0;
  /// Where this connection's commits are counted (none: not counted).
  void setCommitStats(std::shared_ptr<CommitStats> stats) { commitStats_ = std::move(stats); }

 protected:
  std::shared_ptr<CommitStats> commitStats_;
};

struct OpenedDatabase {
  std::unique_ptr<Database> database;  ///< empty on failure
  std::string error;
};

/// Opens one more connection each time it is called.
using Connector = std::function<OpenedDatabase()>;

struct DatabaseOptions {
  /// SQLite's durability: FULL syncs every commit to disk before it is acknowledged; NORMAL
  /// (WAL) never corrupts the file but a power cut may lose the last commits; OFF, EXTRA.
  std::string sqliteSynchronous = "FULL";
  /// Where commits are counted (the backend's metrics); none: not counted.
  std::shared_ptr<CommitStats> commitStats;
};

/// Connections to "sqlite:PATH" (the file and its folder are created on first start) or
/// "postgresql://…" / "postgres://…" (a libpq connection URL). The SQLite connections of one
/// connector take turns at writing in the process instead of polling the file lock.
Connector connectorFor(const std::string& url, const DatabaseOptions& options = {});
/// One connection, on its own.
OpenedDatabase openDatabase(const std::string& url, const DatabaseOptions& options = {});

}  // namespace tarrow::backend
