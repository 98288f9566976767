#pragma once
// What a match result pays in the menu, by the room mode and the result the match stores
// ("finishGameMod" = result "@" mode): the menu's settlement credits it and the match's
// result panels announce it, so both read this one table (assets/economy/match.json).
#include <map>
#include <optional>
#include <string>

namespace tarrow {

class App;

struct MatchPrize {
  int coins = 0;
  int trophies = 0;
  int exp = 0;
};

class MatchPrizes {
 public:
  MatchPrizes() = default;
  /// Reads the table; a missing or malformed entry is logged with the file and left out.
  explicit MatchPrizes(App& app);

  /// `mode` "rankead" or "custom", `result` "win" or "loser"; empty when the table has none.
  std::optional<MatchPrize> prize(const std::string& mode, const std::string& result) const;

 private:
  std::map<std::string, MatchPrize> prizes_;  ///< by result "@" mode
};

}  // namespace tarrow
