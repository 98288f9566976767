#pragma once
// The currency ledger. Balances are decided on the device, so the backend cannot refuse an
// implausible one; instead each accepted profile upload leaves, in its own transaction, one
// row per balance it changed (old value, new value, time, sender's address). Operators read
// it through `tarrow-backend admin ledger` and `admin gains`; it never refuses an upload.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/backend/Account.h"
#include "server/backend/Database.h"

namespace tarrow::backend {

/// The balances the ledger follows, by the names it stores and prints.
inline constexpr const char* kLedgerBalances[] = {"coins", "gems", "trophies", "level", "cards"};

struct LedgerEntry {
  std::string balance;  ///< one of kLedgerBalances
  int64_t oldValue = 0, newValue = 0;
  int64_t at = 0;       ///< unix seconds
  std::string source;   ///< the uploading device's address
};

/// What one account gained in a period: per balance, the sum of its increases.
struct LedgerGains {
  std::string code, name;
  std::map<std::string, int64_t> gains;
};

class Ledger {
 public:
  static void createSchema(Database& db);
  /// Inside the upload's transaction, with the account's row locked and before its update: a
  /// row for each uploaded balance that differs from the stored one (`stored`: the balances in
  /// the order of kLedgerBalances).
  static void recordUpload(Database& db, int64_t accountId, const ProfileUpload& upload, const SqlRow& stored,
                           int64_t now);
  /// The account's rows, newest first.
  static std::vector<LedgerEntry> entries(Database& db, int64_t accountId, int limit);
  /// Accounts whose gain in [from, to) exceeds the limit of some balance (limits by balance
  /// name; a balance without a limit is not judged).
  static std::vector<LedgerGains> gainsAbove(Database& db, int64_t from, int64_t to,
                                             const std::map<std::string, int64_t>& limits);
};

}  // namespace tarrow::backend
