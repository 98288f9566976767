#pragma once
// The account ledger. Balances are decided on the device, so every upload leaves, in its own
// transaction, one row per field it changes (balances, experience, item lists; old value, new
// value, time, the sender's address); an upload the backend refuses (UploadRules) leaves its
// rows marked refused with the reason, and stores nothing else. Role changes and operator
// corrections leave rows too. Operators read it through `tarrow-backend admin ledger` and
// `admin gains`; rows older than a setting are pruned.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/backend/Account.h"
#include "server/backend/Database.h"

namespace tarrow::backend {

/// The numbers the ledger follows, by the names it stores and prints, in the order of the
/// account columns money, cash, trophies, level, card_room, exp.
inline constexpr const char* kLedgerBalances[] = {"coins", "gems", "trophies", "level", "cards", "exp"};
/// The item lists it follows (texts), in the order of the columns skins, accessories,
/// avatars, emotes, effects.
inline constexpr const char* kLedgerLists[] = {"skins", "accessories", "avatars", "emotes", "effects"};

/// Nickname cards are bought from and used on the backend, never uploaded.
inline constexpr const char* kLedgerNicknameCards = "nickcards";

struct LedgerEntry {
  std::string balance;  ///< one of kLedgerBalances or kLedgerLists, kLedgerNicknameCards, or "role"
  int64_t oldValue = 0, newValue = 0;           ///< numbers
  std::optional<std::string> oldText, newText;  ///< item lists and roles
  int64_t at = 0;       ///< unix seconds
  std::string source;   ///< the uploading device's address, or "admin"
  bool refused = false;  ///< the upload was refused: nothing of it was stored
  std::string note;      ///< why it was refused, or the operator's reason
};

/// What one account gained in a period: per balance, the sum of its accepted increases, and
/// how many of its rows were refused.
struct LedgerGains {
  std::string code, name;
  std::map<std::string, int64_t> gains;
  int64_t refused = 0;
};

class Ledger {
 public:
  static void createSchema(Database& db);
  /// Inside the upload's transaction, with the account's row locked and before its update: a
  /// row for each uploaded field that differs from the stored one (`stored`: the balances in
  /// the order of kLedgerBalances, then the lists in the order of kLedgerLists). With a
  /// refusal the rows say so.
  static void recordUpload(Database& db, int64_t accountId, const ProfileUpload& upload, const SqlRow& stored,
                           int64_t now, const std::optional<std::string>& refusal);
  /// One changed number or text outside an upload (an operator's correction, a role).
  static void recordChange(Database& db, int64_t accountId, const LedgerEntry& entry);
  /// The rows in one statement, sent without waiting for its answer (Database::execute).
  static void record(Database& db, int64_t accountId, const std::vector<LedgerEntry>& entries);
  /// The account's rows, newest first.
  static std::vector<LedgerEntry> entries(Database& db, int64_t accountId, int limit);
  /// Accounts whose accepted gain in [from, to) exceeds the limit of some balance (limits by
  /// balance name; a balance without a limit is not judged), and accounts with refused rows
  /// in the period.
  static std::vector<LedgerGains> gainsAbove(Database& db, int64_t from, int64_t to,
                                             const std::map<std::string, int64_t>& limits);
  /// Drops rows older than `before` (unix seconds).
  static void prune(Database& db, int64_t before);
};

}  // namespace tarrow::backend
