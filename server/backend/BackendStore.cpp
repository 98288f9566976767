/*
 * Keeps accounts, their ledger, mail, reward codes and the mail outbox in SQL tables, over
 * connections leased from one pool. A read leases a connection for the length of the call. A write
 * normally runs inside a Transaction, which begins at construction and rolls back on destruction
 * unless committed, so an early return from a writing method undoes what it did so far. Each
 * successful commit is passed to committed(), which calls the change hook and now and then does
 * upkeep; uploadProfile() uses transact() and so reports its commit itself. open() creates or
 * upgrades the tables before it hands out a store.
 */
#include "server/backend/BackendStore.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <type_traits>

#include "server/backend/Ledger.h"

namespace tarrow::backend {

namespace {

// readAccount() reads these columns by position, so a new one goes at the end and gets its index
// there.
constexpr std::string_view kAccountColumns =
    "id, code, name, level, exp, trophies, money, cash, selected_avatar, card_room, avatars, effects, "
    "accessories, skins, emotes, status, verified, guild, suspended, email, created_at, save_count, nick_cards";

/// Nicknames and addresses are compared without ASCII case.
std::string foldCase(std::string text) {
  // Bytes outside A to Z pass unchanged, so UTF-8 text stays intact. The results are stored in
  // name_key and email_key; a different folding would no longer match the keys already in the
  // database.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// SQL NULL reads as 0. Where NULL has its own meaning, as in link_gift_at or sent_at, test the
// optional first.
int64_t toInt(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

int32_t toInt32(const std::optional<std::string>& text) { return static_cast<int32_t>(toInt(text)); }

Account readAccount(const SqlRow& row) {
  Account a;
  a.id = toInt(row[0]);
  a.code = row[1].value_or("");
  a.name = row[2].value_or("");
  a.level = toInt32(row[3]);
  a.exp = toInt32(row[4]);
  a.trophies = toInt32(row[5]);
  a.money = toInt32(row[6]);
  a.cash = toInt32(row[7]);
  a.selectedAvatar = toInt32(row[8]);
  a.cardRoom = toInt32(row[9]);
  a.avatars = row[10].value_or("");
  a.effects = row[11].value_or("");
  a.accessories = row[12].value_or("");
  a.skins = row[13].value_or("");
  a.emotes = row[14].value_or("");
  a.status = row[15].value_or("");
  a.verified = row[16].value_or("");
  a.guild = row[17].value_or("");
  a.suspended = toInt(row[18]) != 0;
  // Kept optional: NULL means that no address is linked, and queueRecoveryMail() relies on that.
  a.email = row[19];
  a.createdAt = toInt(row[20]);
  a.saveCount = toInt(row[21]);
  a.nicknameCards = toInt32(row[22]);
  return a;
}

// The condition becomes part of the SQL text, so pass fixed text with ? placeholders and bind the
// values separately.
std::string selectAccountWhere(std::string_view condition) {
  return "SELECT " + std::string(kAccountColumns) + " FROM accounts WHERE " + std::string(condition);
}

}  // namespace

/// One write transaction on a leased connection: rolled back unless committed.
class BackendStore::Transaction {
 public:
  Transaction(BackendStore& store, DatabasePool::Lease lease) : store_(&store), lease_(std::move(lease)) {
    lease_->begin();
  }
  Transaction(Transaction&&) = default;
  ~Transaction() {
    if (done_) return;
    // An exception must not leave the destructor. After a failed rollback the connection's state
    // is unknown, so the lease is discarded.
    try {
      lease_->rollback();
    } catch (const StoreError&) {
      lease_.discard();
    }
  }
  Database* operator->() { return &*lease_; }
  Database& operator*() { return *lease_; }
  void commit() {
    // The order matters: a commit that throws leaves done_ false, so the destructor still rolls
    // back, and committed() runs last because its upkeep needs the transaction to be closed.
    lease_->commit();
    done_ = true;
    store_->committed(*lease_);
  }

 private:
  BackendStore* store_;
  DatabasePool::Lease lease_;
  bool done_ = false;
};

BackendStore::Opened BackendStore::open(const std::string& url, size_t maxConnections, UnixClock clock,
                                        const DatabaseOptions& options) {
  Connector connect = connectorFor(url, options);
  // The first connection is opened here so that an unusable database comes back as an error text.
  // The pool then takes this connection over.
  OpenedDatabase first = connect();
  if (!first.database) return {nullptr, first.error};
  // Without a clock the store uses Unix seconds of the system clock. Intervals, cool-downs and row
  // ages in this class are all computed from it.
  if (!clock) clock = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  try {
    // The tables must exist before the store is built, since its methods assume them. A StoreError
    // from either call ends the opening.
    createSchema(*first.database);
    first.database->analyze();
  } catch (const StoreError& e) {
    return {nullptr, std::string("cannot create the tables: ") + e.what()};
  }
  std::shared_ptr<BackendStore> store(
      new BackendStore(std::move(connect), maxConnections, std::move(first.database), std::move(clock)));
  return {store, {}};
}

BackendStore::BackendStore(DatabasePool::Connect connect, size_t maxConnections, std::unique_ptr<Database> first,
                           UnixClock clock)
    : pool_(std::move(connect), maxConnections, std::move(first)), clock_(std::move(clock)) {}

BackendStore::Transaction BackendStore::write() { return Transaction(*this, pool_.acquire()); }

void BackendStore::committed(Database& db) {
  // fetch_add returns the old value, so adding one gives each write its own number and just one
  // thread meets each multiple of kWritesBetweenStatistics.
  uint64_t count = writes_.fetch_add(1, std::memory_order_acq_rel) + 1;
  // Runs on the writing thread after every commit, before any upkeep, while the connection is
  // still leased.
  if (onCommitted_) onCommitted_();
  if (count % kWritesBetweenStatistics != 0) return;
  try {
    db.analyze();
    int64_t keep = ledgerKeepSeconds_.load(std::memory_order_relaxed);
    // Pruning uses the connection at hand. Going through write() would lease another one and come
    // back into committed(). With 180 days kept, rows older than now minus 15,552,000 seconds go.
    if (keep > 0) db.transact([&](Database& d) { return Ledger::prune(d, clock_() - keep), true; });
  } catch (const StoreError&) {
    // Statistics and pruning are upkeep; the write itself is done.
  }
}

void BackendStore::createSchema(Database& db) {
  // The id column's definition comes from the database in use, so the same script serves each
  // kind.
  std::string id(db.idColumn());
  // Tables, moved redemptions, added columns and ledger schema commit together, so a failure half
  // way leaves the old schema. The script runs at every opening and therefore has to be
  // repeatable.
  db.begin();
  try {
    // The old redemptions table is created even in a new database so that the INSERT reading from
    // it is valid; it is dropped right after.
    db.script(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id " + id + ", code TEXT NOT NULL UNIQUE, name TEXT NOT NULL, name_key TEXT NOT NULL,"
        " level INTEGER NOT NULL, exp INTEGER NOT NULL, trophies INTEGER NOT NULL, money INTEGER NOT NULL,"
        " cash INTEGER NOT NULL, selected_avatar INTEGER NOT NULL, card_room INTEGER NOT NULL,"
        " avatars TEXT NOT NULL, effects TEXT NOT NULL, accessories TEXT NOT NULL, skins TEXT NOT NULL,"
        " emotes TEXT NOT NULL, status TEXT NOT NULL, verified TEXT NOT NULL, guild TEXT NOT NULL,"
        " suspended INTEGER NOT NULL DEFAULT 0, email TEXT, email_key TEXT UNIQUE,"
        " created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS accounts_ranking ON accounts (suspended, trophies DESC, id);"
        "CREATE INDEX IF NOT EXISTS accounts_name ON accounts (name);"
        "CREATE INDEX IF NOT EXISTS accounts_name_key ON accounts (name_key);"
        "CREATE TABLE IF NOT EXISTS version_info (id INTEGER PRIMARY KEY, version TEXT NOT NULL,"
        " max_players TEXT NOT NULL, msg TEXT NOT NULL, demo_version TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS mail (id " + id + ", account_id BIGINT REFERENCES accounts (id),"
        " sender TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, created_at BIGINT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS mail_account ON mail (account_id);"
        "CREATE TABLE IF NOT EXISTS reward_codes (code TEXT PRIMARY KEY, prize INTEGER NOT NULL,"
        " uses_left INTEGER NOT NULL, created_at BIGINT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS account_redemptions (code TEXT NOT NULL REFERENCES reward_codes (code),"
        " account_id BIGINT NOT NULL REFERENCES accounts (id), redeemed_at BIGINT NOT NULL,"
        " PRIMARY KEY (code, account_id));"
        // Databases made before redemptions were kept per account hold them by nickname: each
        // moves to every account of that nickname, so none can redeem the code a second time.
        "CREATE TABLE IF NOT EXISTS redemptions (code TEXT NOT NULL, name TEXT NOT NULL,"
        " redeemed_at BIGINT NOT NULL, PRIMARY KEY (code, name));"
        "INSERT INTO account_redemptions (code, account_id, redeemed_at)"
        " SELECT r.code, a.id, r.redeemed_at FROM redemptions r JOIN accounts a ON a.name = r.name"
        " WHERE r.code IN (SELECT code FROM reward_codes) ON CONFLICT (code, account_id) DO NOTHING;"
        "DROP TABLE redemptions;"
        "CREATE TABLE IF NOT EXISTS outbox (id " + id + ", to_address TEXT NOT NULL, subject TEXT NOT NULL,"
        " body TEXT NOT NULL, created_at BIGINT NOT NULL, sent_at BIGINT);"
        "CREATE INDEX IF NOT EXISTS outbox_to ON outbox (to_address, created_at);"
        "CREATE INDEX IF NOT EXISTS outbox_created ON outbox (created_at)");
    // Added since the first schema; accounts from then start at no save.
    db.addColumn("accounts", "save_count", "BIGINT NOT NULL DEFAULT 0");
    db.addColumn("accounts", "free_spins_used", "INTEGER NOT NULL DEFAULT 0");
    db.addColumn("accounts", "free_spins_refill_at", "BIGINT NOT NULL DEFAULT 0");
    // Nullable on purpose: NULL means the link gift has not been taken.
    db.addColumn("accounts", "link_gift_at", "BIGINT");
    db.addColumn("accounts", "nick_cards", "INTEGER NOT NULL DEFAULT 0");
    Ledger::createSchema(db);
    db.commit();
  } catch (const StoreError&) {
    // Rethrown after the rollback so that open() can report the reason.
    db.rollback();
    throw;
  }
}

// ---- version row

VersionRow BackendStore::version() {
  auto lease = pool_.acquire();
  auto rows = lease->query("SELECT version, max_players, msg, demo_version FROM version_info WHERE id = 1");
  VersionRow row;
  // A database where no version was set answers with a default row, not an error.
  if (rows.empty()) return row;
  row.version = rows[0][0].value_or("");
  row.maxPlayers = rows[0][1].value_or("");
  row.msg = rows[0][2].value_or("");
  row.demoVersion = rows[0][3].value_or("");
  return row;
}

void BackendStore::setVersion(const VersionRow& row) {
  auto tx = write();
  // The id is fixed at 1, so this either creates the single row or overwrites it.
  tx->execute(
      "INSERT INTO version_info (id, version, max_players, msg, demo_version) VALUES (1, ?, ?, ?, ?) "
      "ON CONFLICT (id) DO UPDATE SET version = excluded.version, max_players = excluded.max_players, "
      "msg = excluded.msg, demo_version = excluded.demo_version",
      {row.version, row.maxPlayers, row.msg, row.demoVersion});
  tx.commit();
}

// ---- accounts

std::optional<Account> BackendStore::findAccount(const std::string& code) {
  auto lease = pool_.acquire();
  auto rows = lease->query(selectAccountWhere("code = ?"), {code});
  if (rows.empty()) return std::nullopt;
  return readAccount(rows[0]);
}

CreateResult BackendStore::createAccount(const std::string& code, const std::string& name) {
  // A default Account supplies the starting level, balances and items, so new accounts follow that
  // struct.
  const Account start;
  int64_t now = clock_();
  std::string key = foldCase(name);
  auto tx = write();
  // name_key has an index but no UNIQUE constraint. Without this lock two registrations could both
  // find the nickname free and both insert it; changeNickname() takes the same lock.
  tx->lockAccounts();
  // A retry of a registration whose answer was lost finds its own account: the same code under
  // the same nickname is the same registration.
  auto holder = tx->query("SELECT code FROM accounts WHERE name_key = ?", {key});
  // Returns without a commit, so a repeated registration leaves the existing account as it is.
  if (!holder.empty()) return holder[0][0] == code ? CreateResult::Created : CreateResult::NameTaken;
  // No row comes back when the code already exists under another nickname; the stored account is
  // then untouched. The email columns stay NULL, which UNIQUE allows for many rows.
  auto rows = tx->query(
      "INSERT INTO accounts (code, name, name_key, level, exp, trophies, money, cash, selected_avatar, card_room,"
      " avatars, effects, accessories, skins, emotes, status, verified, guild, suspended, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"
      " ON CONFLICT (code) DO NOTHING RETURNING id",
      {code, name, key, int64_t{start.level}, int64_t{start.exp}, int64_t{start.trophies},
       int64_t{start.money}, int64_t{start.cash}, int64_t{start.selectedAvatar}, int64_t{start.cardRoom},
       start.avatars, start.effects, start.accessories, start.skins, start.emotes, start.status, start.verified,
       start.guild, now, now});
  if (rows.empty()) return CreateResult::CodeTaken;
  tx.commit();
  return CreateResult::Created;
}

UploadResult BackendStore::uploadProfile(const std::string& code, const ProfileUpload& upload,
                                         const std::optional<UploadRules>& rules) {
  // One fixed statement (prepared once per connection): a field the upload leaves out is bound
  // as NULL and keeps the stored value.
  auto given = [](const auto& field) -> SqlValue {
    // An absent field becomes NULL; a present number is widened to 64 bits for binding.
    if (!field) return nullptr;
    if constexpr (std::is_same_v<std::decay_t<decltype(*field)>, std::string>) return *field;
    else return int64_t{*field};
  };
  int64_t now = clock_();
  UploadResult result = UploadResult::Updated;
  auto lease = pool_.acquire();
  // The callback's bool says whether to commit. The early exits use a comma expression to set the
  // result and return false in one statement.
  lease->transact([&](Database& db) {
    // The row is claimed as it is read: a concurrent upload of the same account (PostgreSQL
    // runs them side by side) waits here and reads what this one leaves, so the ledger chains.
    auto rows = db.query(
        "SELECT id, suspended, money, cash, trophies, level, card_room, exp, skins, accessories, avatars, emotes,"
        " effects, save_count, updated_at FROM accounts WHERE code = ?" + std::string(db.lockRowsClause()),
        {code});
    if (rows.empty()) return result = UploadResult::UnknownAccount, false;
    // Columns 2 to 12 hold the eleven values the ledger compares, money through effects; 13 and 14
    // hold the save count and the time of the last update. Changing the SELECT list means changing
    // these positions as well.
    const SqlRow& row = rows[0];
    if (toInt(row[1]) != 0) return result = UploadResult::Suspended, false;
    int64_t id = toInt(row[0]);
    // The arguments follow the member order of StoredProfile, not the SELECT list, so the text
    // columns between exp and save_count are skipped. With a stored save count of 7, an upload
    // numbered 6 is stale while 7 and 8 go on; one without a number is not tested.
    StoredProfile stored{toInt(row[2]), toInt(row[3]), toInt(row[4]), toInt(row[5]),
                         toInt(row[6]), toInt(row[7]), toInt(row[13]), toInt(row[14])};
    // Whole snapshots travel over parallel connections: one older than the stored is dropped.
    if (upload.saveCount && *upload.saveCount < stored.saveCount) return result = UploadResult::Stale, false;
    // Without rules nothing is refused. The check uses the locked row, so a parallel upload cannot
    // change the balances it is measured against.
    auto refusal = rules ? uploadRefusal(*rules, stored, upload, now) : std::nullopt;
    // Runs before the UPDATE and gets the old values from the row. A refused upload is recorded
    // too, together with its refusal.
    Ledger::recordUpload(db, id, upload, {row.begin() + 2, row.begin() + 13}, now, refusal);
    if (refusal) {
      result = UploadResult::Refused;
      return true;  // the ledger rows, and nothing else
    }
    // COALESCE keeps the stored value where NULL is bound: an upload holding only level 5 leaves a
    // cash of 300 at 300.
    db.execute(
        "UPDATE accounts SET updated_at = ?, level = COALESCE(?, level), exp = COALESCE(?, exp),"
        " accessories = COALESCE(?, accessories), skins = COALESCE(?, skins), avatars = COALESCE(?, avatars),"
        " selected_avatar = COALESCE(?, selected_avatar), cash = COALESCE(?, cash), money = COALESCE(?, money),"
        " trophies = COALESCE(?, trophies), emotes = COALESCE(?, emotes), card_room = COALESCE(?, card_room),"
        " effects = COALESCE(?, effects), save_count = COALESCE(?, save_count) WHERE id = ?",
        {now, given(upload.level), given(upload.exp), given(upload.accessories), given(upload.skins),
         given(upload.avatars), given(upload.selectedAvatar), given(upload.cash), given(upload.money),
         given(upload.trophies), given(upload.emotes), given(upload.cardRoom), given(upload.effects),
         given(upload.saveCount), id});
    return true;
  });
  // A refused upload counts as a write because its ledger rows were committed. The other outcomes
  // changed nothing.
  if (result == UploadResult::Updated || result == UploadResult::Refused) committed(*lease);
  return result;
}

SetBalancesResult BackendStore::setBalances(const std::string& code, const BalanceCorrection& correction) {
  int64_t now = clock_();
  auto tx = write();
  // Where the database supports row locks, the row is held until commit, so the old values in the
  // ledger are the ones really replaced.
  auto rows = tx->query("SELECT id, money, cash, trophies, level, card_room, exp FROM accounts WHERE code = ?" +
                            std::string(tx->lockRowsClause()),
                        {code});
  if (rows.empty()) return SetBalancesResult::UnknownAccount;
  int64_t id = toInt(rows[0][0]);
  // These pointers, kColumns and kLedgerBalances must keep the same order, and so must the SELECT
  // list after its leading id. Index 2, for example, is trophies in all of them and is read from
  // rows[0][3].
  const std::optional<int64_t>* values[] = {&correction.coins, &correction.gems,  &correction.trophies,
                                            &correction.level, &correction.cards, &correction.exp};
  static constexpr const char* kColumns[] = {"money", "cash", "trophies", "level", "card_room", "exp"};
  for (size_t i = 0; i < std::size(values); ++i) {
    const auto& value = *values[i];
    // A balance the correction leaves out gets neither a ledger row nor an update.
    if (!value) continue;
    Ledger::recordChange(*tx, id,
                         {kLedgerBalances[i], toInt(rows[0][i + 1]), *value, {}, {}, now, "admin", false,
                          correction.reason});
    // `kColumns` holds only fixed names of ours.
    tx->execute("UPDATE accounts SET " + std::string(kColumns[i]) + " = ?, updated_at = ? WHERE id = ?",
              {*value, now, id});
  }
  // All corrected balances and their ledger rows take effect together. A correction with no values
  // still answers Set.
  tx.commit();
  return SetBalancesResult::Set;
}

std::optional<FreeRewards> BackendStore::takeFreeReward(const std::string& code, FreeReward take,
                                                       const FreeSpinRules& rules) {
  int64_t now = clock_();
  auto tx = write();
  // The row lock keeps two simultaneous requests from both taking the last spin or the one gift.
  auto rows = tx->query("SELECT id, suspended, free_spins_used, free_spins_refill_at, link_gift_at FROM accounts"
                        " WHERE code = ?" + std::string(tx->lockRowsClause()),
                        {code});
  // Unknown and suspended accounts get the same empty answer.
  if (rows.empty() || toInt(rows[0][1]) != 0) return std::nullopt;
  int64_t id = toInt(rows[0][0]);
  int64_t used = toInt(rows[0][2]), refillAt = toInt(rows[0][3]);
  bool giftTaken = rows[0][4].has_value();
  // This reset lives only in memory until a spin or gift is granted; until then each call works it
  // out again from the stored time.
  if (used >= rules.spins && refillAt <= now) used = 0;  // the cool-down is over
  FreeRewards answer;
  if (take == FreeReward::Spin && used < rules.spins) {
    ++used;
    // The wait starts with the last spin, not the first. With 5 spins and a cool-down of 3600, a
    // fifth spin at time 1000 sets the refill to 4600, and from 4600 on the count starts at 0.
    if (used >= rules.spins) refillAt = now + rules.cooldownSeconds;
    answer.granted = true;
  } else if (take == FreeReward::LinkGift && !giftTaken) {
    giftTaken = answer.granted = true;
  }
  // link_gift_at keeps its first value through COALESCE, so a later spin does not move the date of
  // the gift.
  if (answer.granted)
    tx->execute(
        "UPDATE accounts SET free_spins_used = ?, free_spins_refill_at = ?,"
        " link_gift_at = COALESCE(link_gift_at, ?) WHERE id = ?",
        {used, refillAt, giftTaken ? SqlValue{now} : SqlValue{nullptr}, id});
  tx.commit();
  // The floor covers a spin limit that was lowered below the number already used.
  answer.spinsLeft = static_cast<int32_t>(std::max<int64_t>(0, rules.spins - used));
  // With the refill at 4600 and the time at 2000 the wait is 2600 seconds; while spins are left it
  // is 0.
  answer.spinsWaitSeconds = answer.spinsLeft > 0 ? 0 : std::max<int64_t>(0, refillAt - now);
  answer.linkGiftTaken = giftTaken;
  return answer;
}

void BackendStore::keepLedgerFor(int64_t seconds) {
  // Stored first, because pruneLedger() reads it back; the upkeep in committed() uses the same
  // value from then on.
  ledgerKeepSeconds_.store(seconds, std::memory_order_relaxed);
  pruneLedger();
}

void BackendStore::pruneLedger() {
  int64_t keep = ledgerKeepSeconds_.load(std::memory_order_relaxed);
  // Zero or less keeps the ledger without limit.
  if (keep <= 0) return;
  auto tx = write();
  Ledger::prune(*tx, clock_() - keep);
  tx.commit();
}

std::optional<std::vector<LedgerEntry>> BackendStore::ledger(const std::string& code, int limit) {
  auto lease = pool_.acquire();
  auto rows = lease->query("SELECT id FROM accounts WHERE code = ?", {code});
  // No value means an unknown account, which differs from the empty list of an account without
  // entries.
  if (rows.empty()) return std::nullopt;
  return Ledger::entries(*lease, toInt(rows[0][0]), limit);
}

int64_t BackendStore::ledgerRowsWritten() {
  auto lease = pool_.acquire();
  // This is the highest ledger id, not a row count, so pruning older rows does not lower it as
  // long as the newest stays. An empty table gives 0.
  auto rows = lease->query("SELECT COALESCE(MAX(id), 0) FROM ledger");
  return rows.empty() ? 0 : toInt(rows[0][0]);
}

std::vector<LedgerGains> BackendStore::gainsAbove(int64_t from, int64_t to,
                                                  const std::map<std::string, int64_t>& limits) {
  auto lease = pool_.acquire();
  return Ledger::gainsAbove(*lease, from, to, limits);
}

bool BackendStore::setAccountColumn(const std::string& code, std::string_view column, SqlValue value) {
  auto tx = write();
  // The column name is spliced into the SQL, so only fixed names may be passed, as the callers
  // here do. RETURNING shows whether the code matched an account.
  std::string sql = "UPDATE accounts SET " + std::string(column) + " = ?, updated_at = ? WHERE code = ? RETURNING id";
  auto rows = tx->query(sql, {std::move(value), clock_(), code});
  if (rows.empty()) return false;
  tx.commit();
  return true;
}

bool BackendStore::setSuspended(const std::string& code, bool suspended) {
  return setAccountColumn(code, "suspended", int64_t{suspended ? 1 : 0});
}

bool BackendStore::setRole(const std::string& code, const std::string& role) {
  auto tx = write();
  // The old role is read under the row lock because it goes into the ledger. Setting the role an
  // account already has writes nothing and still returns true.
  auto rows = tx->query("SELECT id, status FROM accounts WHERE code = ?" + std::string(tx->lockRowsClause()), {code});
  if (rows.empty()) return false;
  changeRole(*tx, toInt(rows[0][0]), rows[0][1].value_or(""), role, "admin");
  tx.commit();
  return true;
}

// Works inside the caller's open transaction and does not commit, so the new role and its ledger
// row take effect with the rest of the caller's work.
void BackendStore::changeRole(Database& db, int64_t accountId, const std::string& from, const std::string& to,
                              const std::string& source) {
  if (from == to) return;
  int64_t now = clock_();
  db.execute("UPDATE accounts SET status = ?, updated_at = ? WHERE id = ?", {to, now, accountId});
  // A role is text, so the numeric before and after are 0 and the two texts carry the change.
  Ledger::recordChange(db, accountId, {"role", 0, 0, from, to, now, source, false, ""});
}

bool BackendStore::setVerified(const std::string& code, bool verified) {
  return setAccountColumn(code, "verified", std::string(verified ? "sim" : "nao"));
}

LinkResult BackendStore::linkEmail(const std::string& code, const std::string& email) {
  std::string key = foldCase(email);
  auto tx = write();
  auto rows = tx->query("SELECT id, suspended, email_key FROM accounts WHERE code = ?", {code});
  if (rows.empty()) return LinkResult::UnknownAccount;
  if (toInt(rows[0][1]) != 0) return LinkResult::Refused;
  // Linking the same address again succeeds without a write. A different one is refused, so this
  // method never replaces a link.
  if (rows[0][2]) return *rows[0][2] == key ? LinkResult::Linked : LinkResult::Refused;
  // An address held by another account gets a plain refusal here; the UNIQUE constraint on
  // email_key stands behind this check.
  if (!tx->query("SELECT 1 FROM accounts WHERE email_key = ?", {key}).empty()) return LinkResult::Refused;
  // email keeps the spelling as given, while lookups go through the folded email_key.
  tx->execute("UPDATE accounts SET email = ?, email_key = ?, updated_at = ? WHERE id = ?",
            {email, key, clock_(), toInt(rows[0][0])});
  tx.commit();
  return LinkResult::Linked;
}

std::optional<Account> BackendStore::findByEmail(const std::string& email) {
  auto lease = pool_.acquire();
  auto rows = lease->query(selectAccountWhere("email_key = ?"), {foldCase(email)});
  if (rows.empty()) return std::nullopt;
  return readAccount(rows[0]);
}

bool BackendStore::emailMatches(const std::string& code, const std::string& email) {
  auto lease = pool_.acquire();
  // An account without a linked address cannot match, since comparing NULL in SQL is never true.
  return !lease->query("SELECT 1 FROM accounts WHERE code = ? AND email_key = ?", {code, foldCase(email)}).empty();
}

NicknameResult BackendStore::changeNickname(const std::string& code, const std::string& name,
                                            const std::string& source) {
  std::string key = foldCase(name);
  int64_t now = clock_();
  auto tx = write();
  // Same lock as in createAccount(): it keeps the nickname free between the check and the update.
  tx->lockAccounts();
  auto rows = tx->query("SELECT id, suspended, nick_cards FROM accounts WHERE code = ?", {code});
  if (rows.empty()) return NicknameResult::UnknownAccount;
  int64_t id = toInt(rows[0][0]), cards = toInt(rows[0][2]);
  if (toInt(rows[0][1]) != 0) return NicknameResult::Refused;
  // The account's own row is left out so that it may change only the case of its name. "Ana" to
  // "ANA" has the same key, passes, and still costs a card.
  if (!tx->query("SELECT 1 FROM accounts WHERE name_key = ? AND id <> ?", {key, id}).empty())
    return NicknameResult::Refused;
  // Tested after the name, so a taken nickname answers Refused even when the account has no card.
  if (cards < 1) return NicknameResult::NoCard;
  tx->execute("UPDATE accounts SET name = ?, name_key = ?, nick_cards = ?, updated_at = ? WHERE id = ?",
              {name, key, cards - 1, now, id});
  // The used card is booked in the same transaction as the new name.
  Ledger::recordChange(*tx, id,
                       {kLedgerNicknameCards, cards, cards - 1, {}, {}, now, source, false, "nickname change"});
  tx.commit();
  return NicknameResult::Changed;
}

std::optional<NicknameCardSale> BackendStore::buyNicknameCard(const std::string& code, int32_t priceGems,
                                                              const std::string& source) {
  int64_t now = clock_();
  auto tx = write();
  // The row lock keeps two purchases from spending the same gems.
  auto rows = tx->query("SELECT id, suspended, cash, nick_cards FROM accounts WHERE code = ?" +
                            std::string(tx->lockRowsClause()),
                        {code});
  if (rows.empty() || toInt(rows[0][1]) != 0) return std::nullopt;
  int64_t id = toInt(rows[0][0]), gems = toInt(rows[0][2]), cards = toInt(rows[0][3]);
  // Filled with the balances before the sale, so a declined purchase still reports them. At a
  // price of 250, an account with 200 gems gets sold = false and 200; one with 300 ends at 50.
  NicknameCardSale sale{gems >= priceGems, static_cast<int32_t>(gems), static_cast<int32_t>(cards)};
  if (!sale.sold) return sale;
  sale.gems -= priceGems;
  sale.cards += 1;
  tx->query("UPDATE accounts SET cash = ?, nick_cards = ?, updated_at = ? WHERE id = ?",
            {int64_t{sale.gems}, int64_t{sale.cards}, now, id});
  // gems and cards still hold the old amounts here, while sale holds the new ones; the purchase
  // leaves one ledger row for each balance.
  Ledger::recordChange(*tx, id, {"gems", gems, sale.gems, {}, {}, now, source, false, "nickname card"});
  Ledger::recordChange(*tx, id, {kLedgerNicknameCards, cards, sale.cards, {}, {}, now, source, false, "bought"});
  tx.commit();
  return sale;
}

// ---- ranking

std::vector<RankRow> BackendStore::ranking(int limit) {
  auto lease = pool_.acquire();
  // Equal trophies are ordered by the lower id, which makes the order stable and matches the
  // accounts_ranking index. rankPosition() has to use the same tie rule.
  auto rows = lease->query(
      "SELECT name, trophies, selected_avatar FROM accounts WHERE suspended = 0 "
      "ORDER BY trophies DESC, id ASC LIMIT ?",
      {int64_t{limit}});
  std::vector<RankRow> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back({r[0].value_or(""), toInt32(r[1]), toInt32(r[2])});
  return out;
}

std::optional<int64_t> BackendStore::rankPosition(const std::string& code) {
  auto lease = pool_.acquire();
  auto me = lease->query("SELECT id, trophies FROM accounts WHERE code = ?", {code});
  if (me.empty()) return std::nullopt;
  int64_t id = toInt(me[0][0]), trophies = toInt(me[0][1]);
  // Counts the accounts ahead, so the leader gets 0. With 50 trophies and id 7, rivals with 80,
  // with 50 and id 3, and with 50 and id 8 give 2. Suspended accounts are not counted as ahead,
  // though a suspended account can still ask for its own position.
  auto ahead = lease->query(
      "SELECT COUNT(*) FROM accounts WHERE suspended = 0 AND (trophies > ? OR (trophies = ? AND id < ?))",
      {trophies, trophies, id});
  return toInt(ahead[0][0]);
}

// ---- mail

std::vector<MailMessage> BackendStore::mailFor(const std::string& name, int limit) {
  auto lease = pool_.acquire();
  // Rows without an account id go to everyone. The name is compared exactly, not by its folded
  // key, and the newest messages come first.
  auto rows = lease->query(
      "SELECT sender, title, body FROM mail WHERE account_id IS NULL "
      "OR account_id IN (SELECT id FROM accounts WHERE name = ?) ORDER BY id DESC LIMIT ?",
      {name, int64_t{limit}});
  std::vector<MailMessage> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back({r[0].value_or(""), r[1].value_or(""), r[2].value_or("")});
  return out;
}

bool BackendStore::addMail(const std::optional<std::string>& code, const MailMessage& message) {
  auto tx = write();
  // Without a code the recipient stays NULL, which mailFor() treats as a message for all players.
  SqlValue recipient = nullptr;
  if (code) {
    auto rows = tx->query("SELECT id FROM accounts WHERE code = ?", {*code});
    if (rows.empty()) return false;
    recipient = toInt(rows[0][0]);
  }
  tx->execute("INSERT INTO mail (account_id, sender, title, body, created_at) VALUES (?, ?, ?, ?, ?)",
            {recipient, message.sender, message.title, message.body, clock_()});
  tx.commit();
  return true;
}

// ---- reward codes

std::vector<std::string> BackendStore::addRewardCodes(const std::vector<std::string>& codes, int prize, int uses) {
  std::vector<std::string> added;
  int64_t now = clock_();
  auto tx = write();
  for (const auto& code : codes) {
    // An existing code, or a repeat within the list, returns no row: its prize and remaining uses
    // stay as they were, and it is missing from the result.
    auto rows = tx->query(
        "INSERT INTO reward_codes (code, prize, uses_left, created_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (code) DO NOTHING RETURNING code",
        {code, int64_t{prize}, int64_t{uses}, now});
    if (!rows.empty()) added.push_back(code);
  }
  tx.commit();
  return added;
}

std::optional<int> BackendStore::redeem(const std::string& rewardCode, const std::string& name,
                                       const std::optional<std::string>& accountCode) {
  auto tx = write();
  // With the caller's account code the redemption is that account's, and a nickname that is
  // not its own is refused; older clients send only the nickname.
  auto holder = accountCode
                    ? tx->query("SELECT id, name_key, status FROM accounts WHERE code = ? AND suspended = 0",
                                {*accountCode})
                    : tx->query("SELECT id, name_key, status FROM accounts WHERE name = ? AND suspended = 0"
                                " ORDER BY id LIMIT 1",
                                {name});
  if (holder.empty()) return std::nullopt;
  // The name is compared by its folded key, so a difference in case is accepted.
  if (accountCode && holder[0][1].value_or("") != foldCase(name)) return std::nullopt;
  int64_t accountId = toInt(holder[0][0]);
  // The guarded decrement claims one use atomically, also when two players race for the last one.
  auto claimed = tx->query(
      "UPDATE reward_codes SET uses_left = uses_left - 1 WHERE code = ? AND uses_left > 0 RETURNING prize",
      {rewardCode});
  if (claimed.empty()) return std::nullopt;
  // The primary key on code and account decides whether this is the first redemption. The use was
  // claimed just before, so returning without a commit gives it back: uses_left goes from 1 to 0
  // and returns to 1.
  auto first = tx->query(
      "INSERT INTO account_redemptions (code, account_id, redeemed_at) VALUES (?, ?, ?)"
      " ON CONFLICT (code, account_id) DO NOTHING RETURNING code",
      {rewardCode, accountId, clock_()});
  if (first.empty()) return std::nullopt;  // already redeemed by this account: the claim rolls back
  int prize = toInt32(claimed[0][0]);
  // Roles are the backend's: the prizes that make a player VIP do so here (never demoting staff).
  const std::string role = holder[0][2].value_or("");
  // Only an empty role or betavip is raised; other roles stay, and the prize is still paid out.
  if (grantsVip(prize) && (role.empty() || role == "betavip"))
    changeRole(*tx, accountId, role, "vip", "reward code");
  tx.commit();
  return prize;
}

std::vector<SharedNickname> BackendStore::sharedNicknames() {
  auto lease = pool_.acquire();
  // Sorting by name_key puts the accounts of one nickname next to each other, which the grouping
  // below depends on.
  auto rows = lease->query(
      "SELECT name_key, code, name, created_at FROM accounts WHERE name_key IN"
      " (SELECT name_key FROM accounts GROUP BY name_key HAVING COUNT(*) > 1) ORDER BY name_key, id");
  std::vector<SharedNickname> out;
  std::string current;
  for (const auto& r : rows) {
    std::string key = r[0].value_or("");
    // The test for an empty list starts the first group even if its key is empty. The group is
    // shown under the spelling of its lowest id: "Ana" with id 1 and "ANA" with id 2 become one
    // entry, "Ana", with two accounts.
    if (out.empty() || key != current) {
      current = key;
      out.push_back({r[2].value_or(""), {}});
    }
    out.back().accounts.push_back({r[1].value_or(""), r[2].value_or(""), toInt(r[3])});
  }
  return out;
}

// ---- outbox

std::optional<OutboxMail> BackendStore::queueRecoveryMail(const Account& account, const std::string& subject,
                                                         const std::string& body, int64_t minIntervalSeconds,
                                                         int64_t keepSeconds) {
  if (!account.email) return std::nullopt;
  int64_t now = clock_();
  auto tx = write();
  // Touching the account row holds off a second request for the same account until commit.
  tx->query("UPDATE accounts SET updated_at = updated_at WHERE id = ?", {account.id});
  // Runs before the interval check, so keepSeconds has to be at least minIntervalSeconds;
  // otherwise the row that should hold back a new mail would already be gone. If the check
  // refuses, this deletion is rolled back too.
  tx->query("DELETE FROM outbox WHERE created_at < ?", {now - keepSeconds});
  // Rows not yet sent count as well. With an interval of 300 and a mail queued at 1000, a request
  // at 1299 is refused and one at 1300 goes through.
  if (!tx->query("SELECT 1 FROM outbox WHERE to_address = ? AND created_at > ?",
                 {*account.email, now - minIntervalSeconds})
           .empty())
    return std::nullopt;
  auto rows = tx->query(
      "INSERT INTO outbox (to_address, subject, body, created_at) VALUES (?, ?, ?, ?) RETURNING id",
      {*account.email, subject, body, now});
  tx.commit();
  // The mail is returned as still unsent; its id is what markSent() takes.
  return OutboxMail{toInt(rows[0][0]), *account.email, subject, body, now, std::nullopt};
}

std::vector<OutboxMail> BackendStore::outbox(bool pendingOnly) {
  auto lease = pool_.acquire();
  // Ids grow with each insert, so the oldest mail comes first.
  auto rows = lease->query(std::string("SELECT id, to_address, subject, body, created_at, sent_at FROM outbox") +
                           (pendingOnly ? " WHERE sent_at IS NULL" : "") + " ORDER BY id");
  std::vector<OutboxMail> out;
  for (const auto& r : rows) {
    OutboxMail m{toInt(r[0]), r[1].value_or(""), r[2].value_or(""), r[3].value_or(""), toInt(r[4]), std::nullopt};
    // NULL is tested first because toInt() would turn it into 0, and an unsent mail would look
    // sent.
    if (r[5]) m.sentAt = toInt(r[5]);
    out.push_back(std::move(m));
  }
  return out;
}

void BackendStore::markSent(int64_t id) {
  auto tx = write();
  // An unknown id changes nothing and raises no error; marking a mail again replaces the time.
  tx->execute("UPDATE outbox SET sent_at = ? WHERE id = ?", {clock_(), id});
  tx.commit();
}

}  // namespace tarrow::backend
