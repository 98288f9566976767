/*
 * Walks a table with one row per balance and reports the first row that fails, so the table's
 * order decides which reason the caller sees. Nothing is kept between calls, and the time comes in
 * as an argument, so the same inputs give the same answer.
 */
#include "server/backend/UploadRules.h"

#include <algorithm>

namespace tarrow::backend {

std::optional<std::string> uploadRefusal(const UploadRules& rules, const StoredProfile& stored,
                                         const ProfileUpload& upload, int64_t now) {
  struct Balance {
    const char* name;
    const std::optional<int32_t>& uploaded;
    int64_t stored;
    int64_t least, most;
    const UploadRules::Pace* pace;
    int64_t mostPerUpload;
  };
  // No uploaded int32_t can be above this, so as the upper end of a range it leaves only the lower
  // end to check.
  constexpr int64_t kAny = INT32_MAX;
  const Balance balances[] = {
      {"coins", upload.money, stored.coins, 0, kAny, &rules.coins, rules.mostCoinsPerUpload},
      {"gems", upload.cash, stored.gems, 0, kAny, &rules.gems, rules.mostGemsPerUpload},
      {"trophies", upload.trophies, stored.trophies, 0, kAny, &rules.trophies, kAny},
      {"level", upload.level, stored.level, 1, rules.mostLevel, &rules.level, kAny},
      {"cards", upload.cardRoom, stored.cards, 0, kAny, &rules.cards, kAny},
      {"exp", upload.exp, stored.exp, 0, rules.mostExp, nullptr, kAny},
  };
  // A clock that went back pays nothing extra.
  const double hours = static_cast<double>(std::max<int64_t>(0, now - stored.lastUploadAt)) / 3600.0;
  for (const Balance& b : balances) {
    if (!b.uploaded) continue;
    const int64_t value = *b.uploaded;
    if (value < b.least || value > b.most)
      return std::string(b.name) + " " + std::to_string(value) + " is outside " + std::to_string(b.least) + " to " +
             std::to_string(b.most);
    const int64_t gain = value - b.stored;
    // A balance that fell or stayed level needs no pace check: within its range, spending is
    // accepted at whatever size.
    if (gain <= 0) continue;
    if (gain > b.mostPerUpload)
      return std::string(b.name) + " gain " + std::to_string(gain) + " is past the " + std::to_string(b.mostPerUpload) +
             " the game grants at once";
    if (!b.pace) continue;
    // With the default trophies pace, 1800 s give 0.5 hours and 60 + 1500 * 0.5 = 810, so a gain
    // of 810 passes and 811 is refused.
    const double payable = static_cast<double>(b.pace->burst) + static_cast<double>(b.pace->perHour) * hours;
    if (static_cast<double>(gain) > payable)
      return std::string(b.name) + " gain " + std::to_string(gain) + " is more than the game pays in " +
             std::to_string(std::max<int64_t>(0, now - stored.lastUploadAt)) + " s";
  }
  return std::nullopt;
}

}  // namespace tarrow::backend
