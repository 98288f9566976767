/*
 * Writes balance changes as history rows and reads them back, either as one account's rows or as
 * gains summed per account over a period. Each row holds the value before and after the change, so
 * both readers work from the ledger alone, apart from the account's code and name, which come from
 * a join.
 */
#include "server/backend/Ledger.h"

#include <optional>

namespace tarrow::backend {

namespace {
// NULL reads as 0, while text that is not a number makes std::stoll throw.
int64_t toInt(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }
}  // namespace

void Ledger::createSchema(Database& db) {
  // History only: no foreign key, so the ledger never stands in the way of account upkeep.
  db.script(
      "CREATE TABLE IF NOT EXISTS ledger (id " + std::string(db.idColumn()) +
      ", account_id BIGINT NOT NULL, balance TEXT NOT NULL,"
      " old_value BIGINT NOT NULL, new_value BIGINT NOT NULL, changed_at BIGINT NOT NULL, source TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS ledger_account ON ledger (account_id, id);"
      "CREATE INDEX IF NOT EXISTS ledger_time ON ledger (changed_at)");
}

void Ledger::recordUpload(Database& db, int64_t accountId, const ProfileUpload& upload, const SqlRow& stored,
                          int64_t now) {
  // The index ties three lists together: this array, kLedgerBalances and the columns of `stored`.
  // Reordering one alone would file values under the wrong balance.
  const std::optional<int32_t>* uploaded[] = {&upload.money, &upload.cash, &upload.trophies, &upload.level,
                                              &upload.cardRoom};
  for (size_t i = 0; i < std::size(uploaded); ++i) {
    const auto& value = *uploaded[i];
    int64_t old = toInt(stored.at(i));
    // A balance missing from the upload leaves no row, nor does an unchanged one: stored 100 and
    // uploaded 150 gives a row 100 to 150, uploaded 100 gives none.
    if (!value || *value == old) continue;
    db.query("INSERT INTO ledger (account_id, balance, old_value, new_value, changed_at, source) VALUES (?, ?, ?, ?, ?, ?)",
             {accountId, std::string(kLedgerBalances[i]), old, int64_t{*value}, now, upload.source});
  }
}

std::vector<LedgerEntry> Ledger::entries(Database& db, int64_t accountId, int limit) {
  // Rows of one upload share the same changed_at, so the order rests on id.
  auto rows = db.query(
      "SELECT balance, old_value, new_value, changed_at, source FROM ledger WHERE account_id = ? ORDER BY id DESC LIMIT ?",
      {accountId, int64_t{limit}});
  std::vector<LedgerEntry> out;
  for (const auto& r : rows)
    out.push_back({r[0].value_or(""), toInt(r[1]), toInt(r[2]), toInt(r[3]), r[4].value_or("")});
  return out;
}

std::vector<LedgerGains> Ledger::gainsAbove(Database& db, int64_t from, int64_t to,
                                            const std::map<std::string, int64_t>& limits) {
  // Decreases count as 0 instead of cancelling increases: 100 to 150, 150 to 120, 120 to 130 gains
  // 60. Ordering by a.id keeps an account's rows adjacent, which the grouping loop below relies
  // on.
  auto rows = db.query(
      "SELECT a.id, a.code, a.name, l.balance,"
      " SUM(CASE WHEN l.new_value > l.old_value THEN l.new_value - l.old_value ELSE 0 END)"
      " FROM ledger l JOIN accounts a ON a.id = l.account_id WHERE l.changed_at >= ? AND l.changed_at < ?"
      " GROUP BY a.id, a.code, a.name, l.balance ORDER BY a.id, l.balance",
      {from, to});
  std::vector<LedgerGains> out;
  std::vector<bool> over;
  int64_t current = -1;
  for (const auto& r : rows) {
    int64_t id = toInt(r[0]);
    if (id != current) {
      current = id;
      out.push_back({r[1].value_or(""), r[2].value_or(""), {}});
      over.push_back(false);
    }
    const std::string balance = r[3].value_or("");
    int64_t gain = toInt(r[4]);
    out.back().gains[balance] = gain;
    auto limit = limits.find(balance);
    // A gain equal to the limit passes. One balance over its limit flags the account, which is
    // then returned with all its gains.
    if (limit != limits.end() && gain > limit->second) over.back() = true;
  }
  std::vector<LedgerGains> flagged;
  for (size_t i = 0; i < out.size(); ++i)
    if (over[i]) flagged.push_back(std::move(out[i]));
  return flagged;
}

}  // namespace tarrow::backend
