/*
 * Writes changes of account fields as rows of the ledger table and reads them back as entries or
 * as sums per account. An upload is compared field by field with the stored row, and the
 * differences go out as one insert, the same path a single change from elsewhere takes. The
 * functions keep no state between calls; the caller supplies the connection and any transaction
 * around them. Position ties the pieces together: placeholders, SELECT lists and the stored row
 * are all read by index.
 */
#include "server/backend/Ledger.h"

#include <optional>

namespace tarrow::backend {

namespace {
// A missing value reads as 0; text that does not start with a number makes std::stoll throw.
int64_t toInt(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

SqlValue textOrNull(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return *text;
}
}  // namespace

void Ledger::createSchema(Database& db) {
  // History only: no foreign key, so the ledger never stands in the way of account upkeep.
  db.script(
      "CREATE TABLE IF NOT EXISTS ledger (id " + std::string(db.idColumn()) +
      ", account_id BIGINT NOT NULL, balance TEXT NOT NULL,"
      " old_value BIGINT NOT NULL, new_value BIGINT NOT NULL, changed_at BIGINT NOT NULL, source TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS ledger_account ON ledger (account_id, id);"
      "CREATE INDEX IF NOT EXISTS ledger_time ON ledger (changed_at)");
  // Added since the first ledger; a table from then gains them empty.
  db.addColumn("ledger", "old_text", "TEXT");
  db.addColumn("ledger", "new_text", "TEXT");
  db.addColumn("ledger", "refused", "INTEGER NOT NULL DEFAULT 0");
  db.addColumn("ledger", "note", "TEXT NOT NULL DEFAULT ''");
}

void Ledger::recordChange(Database& db, int64_t accountId, const LedgerEntry& entry) { record(db, accountId, {entry}); }

void Ledger::record(Database& db, int64_t accountId, const std::vector<LedgerEntry>& entries) {
  // With no rows the statement would end after VALUES, which is not valid SQL.
  if (entries.empty()) return;
  // One statement for all of an upload's rows (one prepared text per row count).
  constexpr std::string_view kRow = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  std::string sql =
      "INSERT INTO ledger (account_id, balance, old_value, new_value, old_text, new_text, changed_at, source,"
      " refused, note) VALUES ";
  std::vector<SqlValue> params;
  params.reserve(entries.size() * 10);
  for (const LedgerEntry& e : entries) {
    if (&e != &entries.front()) sql += ", ";
    sql += kRow;
    // Same order as the column list above; the two change together with kRow.
    for (SqlValue value : {SqlValue{accountId}, SqlValue{e.balance}, SqlValue{e.oldValue}, SqlValue{e.newValue},
                           textOrNull(e.oldText), textOrNull(e.newText), SqlValue{e.at}, SqlValue{e.source},
                           SqlValue{int64_t{e.refused ? 1 : 0}}, SqlValue{e.note}})
      params.push_back(std::move(value));
  }
  db.execute(sql, params);
}

void Ledger::recordUpload(Database& db, int64_t accountId, const ProfileUpload& upload, const SqlRow& stored,
                          int64_t now, const std::optional<std::string>& refusal) {
  std::vector<LedgerEntry> changes;
  // One row is reused: the fields set here are common to the whole upload, the rest is overwritten
  // before each copy.
  LedgerEntry row;
  row.at = now;
  row.source = upload.source;
  row.refused = refusal.has_value();
  row.note = refusal.value_or("");
  const std::optional<int32_t>* numbers[] = {&upload.money, &upload.cash,     &upload.trophies,
                                             &upload.level, &upload.cardRoom, &upload.exp};
  // Checks the count only; the order of the pointers has to follow kLedgerBalances by hand.
  static_assert(std::size(numbers) == std::size(kLedgerBalances));
  for (size_t i = 0; i < std::size(numbers); ++i) {
    const auto& value = *numbers[i];
    int64_t old = toInt(stored.at(i));
    // A field missing from the upload leaves no row. Stored 100 and uploaded 150 give a coins row
    // from 100 to 150; uploading 100 again gives none.
    if (!value || *value == old) continue;
    row.balance = kLedgerBalances[i];
    row.oldValue = old;
    row.newValue = *value;
    changes.push_back(row);
  }
  const std::optional<std::string>* lists[] = {&upload.skins, &upload.accessories, &upload.avatars, &upload.emotes,
                                               &upload.effects};
  static_assert(std::size(lists) == std::size(kLedgerLists));
  // Clears what the last changed number left behind, or the list rows would carry it.
  row.oldValue = row.newValue = 0;
  for (size_t i = 0; i < std::size(lists); ++i) {
    const auto& value = *lists[i];
    // The lists sit behind the six numbers: skins at index 6, effects at 10.
    const auto& old = stored.at(std::size(numbers) + i);
    // NULL and the empty text count as equal, so an empty list uploaded over NULL is no change.
    if (!value || *value == old.value_or("")) continue;
    row.balance = kLedgerLists[i];
    row.oldText = old.value_or("");
    row.newText = *value;
    changes.push_back(row);
  }
  record(db, accountId, changes);
}

std::vector<LedgerEntry> Ledger::entries(Database& db, int64_t accountId, int limit) {
  auto rows = db.query(
      "SELECT balance, old_value, new_value, old_text, new_text, changed_at, source, refused, note FROM ledger"
      " WHERE account_id = ? ORDER BY id DESC LIMIT ?",
      {accountId, int64_t{limit}});
  std::vector<LedgerEntry> out;
  for (const auto& r : rows)
    out.push_back({r[0].value_or(""), toInt(r[1]), toInt(r[2]), r[3], r[4], toInt(r[5]), r[6].value_or(""),
                   toInt(r[7]) != 0, r[8].value_or("")});
  return out;
}

std::vector<LedgerGains> Ledger::gainsAbove(Database& db, int64_t from, int64_t to,
                                            const std::map<std::string, int64_t>& limits) {
  // Refused rows add nothing to the gains (nothing of them was stored) but are counted.
  auto rows = db.query(
      "SELECT a.id, a.code, a.name, l.balance,"
      " SUM(CASE WHEN l.refused = 0 AND l.new_value > l.old_value THEN l.new_value - l.old_value ELSE 0 END),"
      " SUM(l.refused)"
      " FROM ledger l JOIN accounts a ON a.id = l.account_id WHERE l.changed_at >= ? AND l.changed_at < ?"
      " GROUP BY a.id, a.code, a.name, l.balance ORDER BY a.id, l.balance",
      {from, to});
  std::vector<LedgerGains> out;
  std::vector<bool> over;
  // Stands for no account yet, so the first row opens an entry.
  int64_t current = -1;
  for (const auto& r : rows) {
    int64_t id = toInt(r[0]);
    // Works because the rows come ordered by account id: a new id means the previous account is
    // finished.
    if (id != current) {
      current = id;
      out.push_back({r[1].value_or(""), r[2].value_or(""), {}, 0});
      over.push_back(false);
    }
    const std::string balance = r[3].value_or("");
    // Added before the filter below, so refused item lists count as well.
    out.back().refused += toInt(r[5]);
    if (out.back().refused > 0) over.back() = true;
    bool counted = false;
    for (const char* name : kLedgerBalances) counted = counted || balance == name;
    if (!counted) continue;
    int64_t gain = toInt(r[4]);
    out.back().gains[balance] = gain;
    auto limit = limits.find(balance);
    // The limit itself is allowed: with 500, a gain of 500 passes and 501 flags the account.
    if (limit != limits.end() && gain > limit->second) over.back() = true;
  }
  std::vector<LedgerGains> flagged;
  for (size_t i = 0; i < out.size(); ++i)
    if (over[i]) flagged.push_back(std::move(out[i]));
  return flagged;
}

// A row stamped exactly `before` stays.
void Ledger::prune(Database& db, int64_t before) { db.query("DELETE FROM ledger WHERE changed_at < ?", {before}); }

}  // namespace tarrow::backend
