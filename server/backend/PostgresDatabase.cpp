/*
 * Runs SQL over one libpq connection in pipeline mode, so several statements can share a round
 * trip. send() queues a statement and notes in owed_ each answer to expect; settle() marks the end
 * of the batch, reads the answers in that same order and leaves the pipeline. Inside a transaction
 * execute() does not settle, so its failure surfaces at the next query(), script() or commit().
 * BEGIN is held back in beginOwed_ until a first statement needs it.
 */
#include "server/backend/PostgresDatabase.h"

#include <libpq-fe.h>

#include <chrono>

#include "server/backend/WorkQueue.h"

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

/// Parameters as the text libpq sends; a null pointer is SQL NULL.
struct BoundTexts {
  // Sized once in the constructor and never grown: `values` points into these strings, and moving
  // them could leave the pointers dangling. The object must outlive the send call.
  std::vector<std::string> texts;
  std::vector<const char*> values;
  explicit BoundTexts(const std::vector<SqlValue>& params) : texts(params.size()), values(params.size(), nullptr) {
    for (size_t i = 0; i < params.size(); ++i) {
      if (auto* n = std::get_if<int64_t>(&params[i])) texts[i] = std::to_string(*n);
      else if (auto* s = std::get_if<std::string>(&params[i])) texts[i] = *s;
      else continue;  // NULL
      values[i] = texts[i].c_str();
    }
  }
};

SqlRows rowsOf(const PGresult* result) {
  SqlRows rows;
  int count = PQntuples(result), columns = PQnfields(result);
  rows.reserve(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r) {
    SqlRow row;
    row.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      // Keeps NULL apart from the empty text, for which PQgetvalue returns an empty string in both
      // cases.
      if (PQgetisnull(result, r, c)) row.emplace_back();
      else row.emplace_back(std::string(PQgetvalue(result, r, c), static_cast<size_t>(PQgetlength(result, r, c))));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool succeeded(const PGresult* result) {
  auto status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

/// Only data statements are kept prepared: transaction control and the like run as they come.
bool preparable(std::string_view sql) {
  // Matches capitals at the very start only; a statement with leading space or in lower case still
  // runs, unprepared.
  std::string_view head = sql.substr(0, 6);
  return head == "SELECT" || head == "INSERT" || head == "UPDATE" || head == "DELETE";
}

}  // namespace

OpenedDatabase PostgresDatabase::open(const std::string& url) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string why = firstLine(PQerrorMessage(conn));
    PQfinish(conn);
    return {nullptr, "cannot connect to PostgreSQL: " + why};
  }
  // From here the object owns the connection, so the error return below closes it too.
  std::unique_ptr<PostgresDatabase> db(new PostgresDatabase(conn));
  try {
    db->script("SET client_min_messages = warning");
  } catch (const StoreError& e) {
    return {nullptr, e.what()};
  }
  return {std::move(db), {}};
}

PostgresDatabase::~PostgresDatabase() { PQfinish(conn_); }

bool PostgresDatabase::healthy() const { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }

bool PostgresDatabase::pipelineOpen() const { return PQpipelineStatus(conn_) != PQ_PIPELINE_OFF; }

// "a = ? AND b = ?" becomes "a = $1 AND b = $2". Quotes are not parsed, so the SQL must not hold a
// question mark inside a literal.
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

void PostgresDatabase::openPipeline() {
  if (!pipelineOpen() && !PQenterPipelineMode(conn_))
    throw StoreError("pipeline: " + firstLine(PQerrorMessage(conn_)));
  if (!beginOwed_) return;
  // Cleared before sending, because send() calls openPipeline() again and would otherwise recurse
  // without end.
  beginOwed_ = false;
  send("BEGIN", {});
}

void PostgresDatabase::send(std::string_view sql, const std::vector<SqlValue>& params) {
  openPipeline();
  BoundTexts bound(params);
  int count = static_cast<int>(params.size());
  auto it = statements_.find(sql);
  if (it == statements_.end() && preparable(sql)) {
    std::string name = "q" + std::to_string(statements_.size() + 1);
    if (!PQsendPrepare(conn_, name.c_str(), numbered(sql).c_str(), count, nullptr))
      throw StoreError("prepare: " + firstLine(PQerrorMessage(conn_)));
    // A preparation has an answer of its own. Its SQL is noted so that settle() can forget the
    // statement if preparing fails.
    owed_.emplace_back(sql);
    it = statements_.emplace(std::string(sql), std::move(name)).first;
  }
  int sent = it != statements_.end()
                 ? PQsendQueryPrepared(conn_, it->second.c_str(), count, bound.values.data(), nullptr, nullptr, 0)
                 : PQsendQueryParams(conn_, numbered(sql).c_str(), count, nullptr, bound.values.data(), nullptr,
                                     nullptr, 0);
  if (!sent) throw StoreError("query: " + firstLine(PQerrorMessage(conn_)));
  // The empty text marks an execution, for which there is nothing to forget.
  owed_.emplace_back();
}

SqlRows PostgresDatabase::settle() {
  WorkQueue::Waiting waiting;  // for the server's answers
  std::string fault;
  SqlRows rows;
  if (!PQpipelineSync(conn_)) fault = firstLine(PQerrorMessage(conn_));
  for (size_t i = 0; i < owed_.size() && healthy(); ++i) {
    Result result{PQgetResult(conn_)};
    if (!result.r) break;  // the connection went away mid-pipeline
    bool ok = succeeded(result.r);
    // A statement after a fault is skipped (PGRES_PIPELINE_ABORTED): the first fault is the one.
    if (!ok && fault.empty() && PQresultStatus(result.r) != PGRES_PIPELINE_ABORTED)
      fault = firstLine(PQresultErrorMessage(result.r));
    // This also covers a preparation skipped after an earlier fault; the next use prepares it
    // again.
    if (!owed_[i].empty() && !ok) statements_.erase(owed_[i]);  // its preparation did not happen
    // Only the last statement's rows are returned: after two execute() calls, a query() gets its
    // own rows and not theirs.
    if (ok && i + 1 == owed_.size()) rows = rowsOf(result.r);
    PQclear(PQgetResult(conn_));  // the null that closes each statement's answers
  }
  owed_.clear();
  // The sync marker has its own result, which must be read before libpq lets the connection leave
  // pipeline mode.
  Result sync{healthy() ? PQgetResult(conn_) : nullptr};
  if (!sync.r || PQresultStatus(sync.r) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(conn_)) {
    broken_ = true;  // out of step with the server: the pool drops the connection
    if (fault.empty()) fault = "the pipeline to PostgreSQL broke: " + firstLine(PQerrorMessage(conn_));
  }
  // Thrown last, once the pipeline is closed, so that an ordinary SQL error leaves the connection
  // usable.
  if (!fault.empty()) throw StoreError("query: " + fault);
  return rows;
}

SqlRows PostgresDatabase::query(std::string_view sql, const std::vector<SqlValue>& params) {
  send(sql, params);
  return settle();
}

void PostgresDatabase::execute(std::string_view sql, const std::vector<SqlValue>& params) {
  // Outside a transaction no later commit would report a failure, so the answer is awaited here.
  if (!inTransaction_) return (void)query(sql, params);
  send(sql, params);
}

void PostgresDatabase::begin() {
  inTransaction_ = true;
  beginOwed_ = true;
}

void PostgresDatabase::commit() {
  inTransaction_ = false;
  if (beginOwed_) {  // nothing was sent: nothing to commit
    beginOwed_ = false;
    return;
  }
  auto started = std::chrono::steady_clock::now();
  // Travels with the statements still queued; settle() reports a fault in any of them as a failed
  // commit.
  send("COMMIT", {});
  try {
    settle();
  } catch (const StoreError&) {
    // After a failed statement the server skips the COMMIT and the transaction stays open, so it
    // is ended here.
    abandonTransaction();
    throw;
  }
  if (commitStats_) commitStats_->observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1);
}

void PostgresDatabase::rollback() {
  if (!inTransaction_) return;  // a failed commit already ended it
  inTransaction_ = false;
  if (beginOwed_) {
    beginOwed_ = false;
    return;
  }
  send("ROLLBACK", {});
  try {
    settle();
  } catch (const StoreError&) {
    // A statement still in the pipeline failed, so the ROLLBACK was skipped with it.
  }
  abandonTransaction();
  if (!healthy()) throw StoreError("rollback: the connection to PostgreSQL was lost");
}

void PostgresDatabase::abandonTransaction() {
  // The server's state decides, so a transaction that has already ended gets no second ROLLBACK.
  auto state = PQtransactionStatus(conn_);
  if (state == PQTRANS_INTRANS || state == PQTRANS_INERROR) PQclear(PQexec(conn_, "ROLLBACK"));
}

void PostgresDatabase::script(std::string_view sql) {
  // Several statements in one text need the simple protocol, which a pipeline does not carry.
  if (beginOwed_ || pipelineOpen()) {
    // Sends a BEGIN still owed, so the script runs inside the caller's transaction; settle() then
    // leaves pipeline mode, where PQexec is not allowed.
    openPipeline();
    settle();
  }
  std::string text(sql);
  Result result{PQexec(conn_, text.c_str())};
  if (!succeeded(result.r)) throw StoreError("script: " + firstLine(PQresultErrorMessage(result.r)));
}

void PostgresDatabase::addColumn(std::string_view table, std::string_view column, std::string_view type) {
  script("ALTER TABLE " + std::string(table) + " ADD COLUMN IF NOT EXISTS " + std::string(column) + " " +
         std::string(type));
}

// Holds off other writers and other holders of this lock while plain reads go on. PostgreSQL keeps
// it until the transaction ends, so one must be open.
void PostgresDatabase::lockAccounts() { execute("LOCK TABLE accounts IN SHARE ROW EXCLUSIVE MODE"); }

}  // namespace tarrow::backend
