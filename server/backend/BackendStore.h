#pragma once
// Everything the backend keeps: accounts, the version row, mail, reward codes and the
// outbox, on SQLite or PostgreSQL through the same queries. Every write is one
// transaction; every value reaches the database as a bound parameter. Safe to call
// from many request threads at once. Database faults surface as StoreError.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/backend/Account.h"
#include "server/backend/BackendRecords.h"
#include "server/backend/DatabasePool.h"
#include "server/backend/Ledger.h"
#include "server/backend/UploadRules.h"

namespace tarrow::backend {

class BackendStore {
 public:
  using UnixClock = std::function<int64_t()>;  ///< seconds since 1970, for timestamps
  struct Opened {
    std::shared_ptr<BackendStore> store;  ///< empty on failure
    std::string error;
  };

  /// Connects to the database URL, creates the tables on first start and gathers the query
  /// planner's statistics.
  static Opened open(const std::string& url, size_t maxConnections = 16, UnixClock clock = {},
                     const DatabaseOptions& options = {});

  /// Goes up with every write this store commits, so answers built from the tables can be
  /// kept until it moves (writes by other processes do not move it).
  uint64_t writeCount() const { return writes_.load(std::memory_order_acquire); }
  /// Called after every write this store commits (set before serving: processes sharing a
  /// database count their writes in one place).
  void onCommitted(std::function<void()> hook) { onCommitted_ = std::move(hook); }

  VersionRow version();
  void setVersion(const VersionRow& row);

  std::optional<Account> findAccount(const std::string& code);
  /// Refuses a code already taken and a nickname another account uses (without ASCII case);
  /// nothing is written then.
  CreateResult createAccount(const std::string& code, const std::string& name);
  /// Stores the upload unless the rules refuse it (then only its ledger rows, marked refused)
  /// or it is older than the stored save. Without rules (tools that set an account up) no
  /// balance is judged.
  UploadResult uploadProfile(const std::string& code, const ProfileUpload& upload,
                             const std::optional<UploadRules>& rules = std::nullopt);
  /// An operator's correction of balances, each with a ledger row naming the reason.
  SetBalancesResult setBalances(const std::string& code, const BalanceCorrection& correction);
  /// Ledger rows older than this are dropped now and along with the planner's statistics;
  /// 0 keeps every row. Called once before serving.
  void keepLedgerFor(int64_t seconds);
  /// The account's free spins and link gift, after taking the one asked for if it is due;
  /// empty for an unknown or suspended account.
  std::optional<FreeRewards> takeFreeReward(const std::string& code, FreeReward take, const FreeSpinRules& rules);
  /// The account's ledger rows, newest first; empty for an unknown code.
  std::optional<std::vector<LedgerEntry>> ledger(const std::string& code, int limit);
  /// The highest ledger row id: the rows written since the database began (pruning aside).
  int64_t ledgerRowsWritten();
  /// Accounts that gained more than a limit in [from, to) (unix seconds).
  std::vector<LedgerGains> gainsAbove(int64_t from, int64_t to, const std::map<std::string, int64_t>& limits);
  /// False when no account has the code.
  bool setSuspended(const std::string& code, bool suspended);
  /// The operator-granted role ("" for a plain player) and verified badge ("sim" / "nao");
  /// false when no account has the code.
  bool setRole(const std::string& code, const std::string& role);
  bool setVerified(const std::string& code, bool verified);

  /// Links the address to the account: one address per account, one account per address.
  LinkResult linkEmail(const std::string& code, const std::string& email);
  /// The account linked to the address, if any.
  std::optional<Account> findByEmail(const std::string& email);
  /// Whether the account with the code is linked to the address.
  bool emailMatches(const std::string& code, const std::string& email);
  /// A rename is paid with one nickname card, used up by the change itself (with a ledger row
  /// from `source`); refuses a nickname another account already uses (compared without ASCII
  /// case) and an account without a card.
  NicknameResult changeNickname(const std::string& code, const std::string& name, const std::string& source);
  /// Sells one nickname card for `priceGems` of the account's gems, with ledger rows from
  /// `source`; nothing changes when the gems do not reach. Empty for an unknown or suspended
  /// account.
  std::optional<NicknameCardSale> buyNicknameCard(const std::string& code, int32_t priceGems,
                                                  const std::string& source);

  /// Unsuspended accounts, most trophies first; ties go to the older account.
  std::vector<RankRow> ranking(int limit);
  /// 0-based position of the account in that order; empty for an unknown code.
  std::optional<int64_t> rankPosition(const std::string& code);

  /// Messages for every account with the nickname plus those for everyone, newest first.
  std::vector<MailMessage> mailFor(const std::string& name, int limit);
  /// Mail for one account (by code) or, with no code, for everyone; false for an unknown code.
  bool addMail(const std::optional<std::string>& code, const MailMessage& message);

  /// Stores new codes worth `prize`, each redeemable `uses` times in all; returns the codes
  /// that were new (a code that already exists is skipped).
  std::vector<std::string> addRewardCodes(const std::vector<std::string>& codes, int prize, int uses);
  /// Redeems the code for the caller's active account (by its code; the nickname must be its
  /// own) or, from a client that sends only the nickname, for the active account with that
  /// nickname (the oldest, where an old database still holds several): the prize, or empty when
  /// the code is unknown or used up, no such account exists, or it already redeemed the code.
  /// Prizes 1 and 2 make the account VIP.
  std::optional<int> redeem(const std::string& rewardCode, const std::string& name,
                            const std::optional<std::string>& accountCode = std::nullopt);
  /// The reward-code prizes whose grant includes the VIP role.
  static bool grantsVip(int prize) { return prize == 1 || prize == 2; }
  /// Nicknames held by more than one account, for operators to sort out.
  std::vector<SharedNickname> sharedNicknames();

  /// Queues the account's recovery mail unless one went to its address less than
  /// `minIntervalSeconds` ago (empty then), and drops outbox rows older than `keepSeconds`.
  std::optional<OutboxMail> queueRecoveryMail(const Account& account, const std::string& subject,
                                              const std::string& body, int64_t minIntervalSeconds,
                                              int64_t keepSeconds);
  std::vector<OutboxMail> outbox(bool pendingOnly);
  void markSent(int64_t id);

 private:
  class Transaction;
  BackendStore(DatabasePool::Connect connect, size_t maxConnections, std::unique_ptr<Database> first,
               UnixClock clock);
  Transaction write();
  static void createSchema(Database& db);
  /// Every this many commits the planner's statistics are gathered again, so a table that grew
  /// or changed a lot keeps walking its indexes.
  static constexpr uint64_t kWritesBetweenStatistics = 10000;
  void committed(Database& db);
  /// Sets the role (inside a write) and leaves a ledger row when it changes.
  void changeRole(Database& db, int64_t accountId, const std::string& from, const std::string& to,
                  const std::string& source);
  void pruneLedger();
  /// Sets one operator-managed column of an account; `column` is always a fixed name of ours.
  bool setAccountColumn(const std::string& code, std::string_view column, SqlValue value);

  DatabasePool pool_;
  UnixClock clock_;
  std::atomic<uint64_t> writes_{0};
  std::function<void()> onCommitted_;
  std::atomic<int64_t> ledgerKeepSeconds_{0};
};

}  // namespace tarrow::backend
