/*
 * Loads match prizes from the economy table into a map keyed by result "@" mode, and looks them up
 * there. An unreadable table leaves the map empty, so prize() then returns nothing and the caller
 * decides what that means.
 */
#include "economy/MatchPrizes.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/engine/App.h"
#include "platform/engine/TextFile.h"

namespace tarrow {

MatchPrizes::MatchPrizes(App& app) {
  const std::filesystem::path file = app.assetsDir() / "economy" / "match.json";
  auto table = nlohmann::json::parse(readTextFile(file).value_or(""), nullptr, false);
  if (!table.is_object()) {
    app.log().errorf("{}: not a JSON object; matches pay nothing", file.string());
    return;
  }
  for (const char* mode : {"rankead", "custom"})
    for (const char* result : {"win", "loser"}) {
      // Each contains() check comes before its index, because operator[] on a non-const json
      // object would insert a null entry for a missing key.
      const auto* entry = table.contains(mode) && table[mode].is_object() && table[mode].contains(result) ? &table[mode][result] : nullptr;
      auto number = [&](const char* key) -> std::optional<int> {
        // Whole numbers only: 50 is accepted, 50.0 or "50" is refused, and one refused value drops
        // the whole entry.
        if (!entry || !entry->is_object() || !entry->contains(key) || !(*entry)[key].is_number_integer()) return std::nullopt;
        return (*entry)[key].get<int>();
      };
      auto coins = number("coins"), trophies = number("trophies"), exp = number("exp");
      if (!coins || !trophies || !exp) {
        app.log().errorf("{}: {}.{} needs whole \"coins\", \"trophies\" and \"exp\"; that result pays nothing", file.string(),
                         mode, result);
        continue;
      }
      prizes_[std::string(result) + "@" + mode] = {*coins, *trophies, *exp};
    }
}

std::optional<MatchPrize> MatchPrizes::prize(const std::string& mode, const std::string& result) const {
  auto it = prizes_.find(result + "@" + mode);
  if (it == prizes_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tarrow
