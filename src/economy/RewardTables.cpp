#include "economy/RewardTables.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/App.h"

namespace tarrow {

namespace {

using Json = nlohmann::json;

Json readFile(App& app, const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  Json j = Json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) app.log().errorf("{}: not JSON; no prizes read", file.string());
  return j;
}

std::string textOf(const Json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double numberOf(const Json& entry, const char* key, double fallback) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_number() ? it->get<double>() : fallback;
}

/// The entry's prize type, or empty (with the reason logged) when it is missing or out of range.
std::optional<r_type> typeOf(App& app, const Json& entry, const std::string& where) {
  auto it = entry.find("type");
  std::optional<r_type> type = it != entry.end() && it->is_number_integer() ? rTypeOf(it->get<int>()) : std::nullopt;
  if (!type) app.log().errorf("{}: \"type\" must be a prize type 0-7; entry left out", where);
  return type;
}

std::vector<ItemSlot> slotsOf(const Json& list) {
  std::vector<ItemSlot> out;
  if (!list.is_array()) return out;
  for (const auto& e : list)
    if (e.is_object()) out.push_back({textOf(e, "id"), textOf(e, "icon")});
  return out;
}

}  // namespace

RewardTables::RewardTables(App& app) {
  std::filesystem::path dir =
      std::filesystem::path(app.config().get("assets.dir", std::string(TARROW_SOURCE_DIR) + "/assets")) / "economy";

  Json chestList = readFile(app, dir / "chest.json");
  for (size_t i = 0; chestList.is_array() && i < chestList.size(); ++i) {
    const Json& e = chestList[i];
    if (!e.is_object()) continue;
    std::string where = fmt::format("{} entry {}", (dir / "chest.json").string(), i);
    auto type = typeOf(app, e, where);
    if (!type) continue;
    auto chance = numberOf(e, "chance", -1.0);
    // The draw compares whole percentages; a fraction would make the prize unwinnable.
    if (chance < 0 || chance > 100 || std::floor(chance) != chance) {
      app.log().errorf("{}: \"chance\" must be a whole percentage 0-100; entry left out", where);
      continue;
    }
    chest.push_back({textOf(e, "name"), textOf(e, "unitid"), textOf(e, "icon"), static_cast<int>(numberOf(e, "amount", 0)),
                     static_cast<float>(chance), *type});
  }

  Json wheelList = readFile(app, dir / "wheel.json");
  for (size_t i = 0; wheelList.is_array() && i < wheelList.size(); ++i) {
    const Json& e = wheelList[i];
    if (!e.is_object()) continue;
    auto type = typeOf(app, e, fmt::format("{} entry {}", (dir / "wheel.json").string(), i));
    if (!type) continue;
    WheelPrize prize;
    prize.piece = {textOf(e, "icon"), textOf(e, "label"), static_cast<int>(numberOf(e, "amount", 0)),
                   static_cast<float>(numberOf(e, "weight", 1.0))};
    prize.type = *type;
    prize.unitid = textOf(e, "unitid");
    wheel.push_back(std::move(prize));
  }

  const Json items = readFile(app, dir / "items.json");
  if (!items.is_object()) return;
  auto member = [&](const char* key) {
    auto it = items.find(key);
    return it != items.end() ? *it : Json();
  };
  uniqueSkins = slotsOf(member("uniqueSkins"));
  legendarySkins = slotsOf(member("legendarySkins"));
  accessories = slotsOf(member("accessories"));
  const Json materials = member("skinMaterials");
  if (materials.is_array())
    for (const auto& m : materials)
      if (m.is_string()) skinMaterials.push_back(m.get<std::string>());
}

}  // namespace tarrow
