#pragma once
// The small records the store reads and writes besides accounts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarrow::backend {

/// The release gate row answered by the version check.
struct VersionRow {
  std::string version = "1.0";
  std::string maxPlayers = "1000";  ///< decimal text: capacity of the realtime service
  std::string msg;
  std::string demoVersion;
};

struct RankRow {
  std::string name;
  int32_t trophies = 0;
  int32_t selectedAvatar = 0;
};

struct MailMessage {
  std::string sender, title, body;
};

/// Accounts that share one nickname (compared without ASCII case): left from before
/// registration refused a taken nickname; mail by nickname reaches all of them.
struct SharedNickname {
  std::string name;  ///< as the oldest of the accounts spells it
  struct Holder {
    std::string code, name;
    int64_t createdAt = 0;
  };
  std::vector<Holder> accounts;  ///< oldest first
};

/// A mail waiting in (or sent from) the outbox.
struct OutboxMail {
  int64_t id = 0;
  std::string to, subject, body;
  int64_t createdAt = 0;
  std::optional<int64_t> sentAt;
};

/// Refused: outside what the game can pay (nothing stored, the ledger marks it); Stale: an
/// older save than the one stored.
enum class UploadResult { Updated, UnknownAccount, Suspended, Refused, Stale };
/// An operator's correction (`admin set-balance`): the balances given are set as they are.
struct BalanceCorrection {
  std::optional<int64_t> coins, gems, trophies, level, cards, exp;
  std::string reason;  ///< written to the ledger rows
};
enum class SetBalancesResult { Set, UnknownAccount };

/// The account's free wheel spins and one-time link gift, kept on the backend so that a
/// restart, a reinstall or a second device never pays them again.
struct FreeRewards {
  int32_t spinsLeft = 0;
  int64_t spinsWaitSeconds = 0;  ///< until the spins are full again (0 while some are left)
  bool linkGiftTaken = false;
  bool granted = false;  ///< the spin or gift asked for was taken now
};
enum class FreeReward { None, Spin, LinkGift };
/// The allowance of free spins and the cool-down that starts when the last one is taken.
struct FreeSpinRules {
  int32_t spins = 4;
  int64_t cooldownSeconds = 1800;
};

enum class LinkResult { Linked, UnknownAccount, Refused };
enum class CreateResult { Created, CodeTaken, NameTaken };
enum class NicknameResult { Changed, UnknownAccount, Refused, NoCard };  // Refused: taken, or the account is suspended
/// The account after a nickname-card purchase was asked for.
struct NicknameCardSale {
  bool sold = false;  ///< false: too few gems
  int32_t gems = 0;   ///< the account's gems now
  int32_t cards = 0;  ///< its nickname cards now
};

}  // namespace tarrow::backend
