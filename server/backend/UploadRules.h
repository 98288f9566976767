#pragma once
// What a profile upload may carry. Balances are decided on the device, so the backend checks
// each upload against what it holds before storing it: no balance below zero or past the
// game's own bounds, no gain in one upload larger than the largest single grant the game
// makes, and no more gain than the game can pay in the time since the account's last accepted
// upload. A refused upload stores nothing in the account; its ledger rows are marked refused
// and `admin gains` lists the account.
#include <cstdint>
#include <optional>
#include <string>

#include "server/backend/Account.h"

namespace tarrow::backend {

struct UploadRules {
  int32_t mostLevel = 99;
  int32_t mostExp = 99;  ///< experience within a level; 100 is the next level
  /// One upload's gain past these is more than any single grant of the game (the largest
  /// coin pack pays 18,000 coins; the client bans a single outside credit above 6,999 gems).
  int64_t mostCoinsPerUpload = 18000, mostGemsPerUpload = 6999;
  /// How much of a balance the game can pay: `burst` at once, and `perHour` more for every
  /// hour since the account's last accepted upload.
  struct Pace {
    int64_t burst = 0;
    int64_t perHour = 0;
  };
  Pace coins{18000, 60000}, gems{6000, 20000}, trophies{60, 1500}, level{2, 30}, cards{99, 500};
};

/// What the account holds when an upload arrives.
struct StoredProfile {
  int64_t coins = 0, gems = 0, trophies = 0, level = 1, cards = 0, exp = 0;
  int64_t saveCount = 0;
  int64_t lastUploadAt = 0;  ///< unix seconds of the last accepted upload (or the registration)
};

/// Why the upload cannot be stored, or empty when it can. `now` in unix seconds.
std::optional<std::string> uploadRefusal(const UploadRules& rules, const StoredProfile& stored,
                                         const ProfileUpload& upload, int64_t now);

}  // namespace tarrow::backend
