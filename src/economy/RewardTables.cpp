/*
 * Builds the prize tables once, in the constructor, from four JSON files in the economy folder:
 * chest, wheel, shop and items. Small readers turn missing or wrongly typed fields into defaults,
 * while the stricter checks log an entry and drop it. A file that cannot be parsed leaves its
 * tables empty and the others still load. Several lists are addressed by position, so whether a
 * bad entry is dropped or keeps its place matters.
 */
#include "economy/RewardTables.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/App.h"

namespace tarrow {

namespace {

using Json = nlohmann::json;

// Parsing with exceptions turned off gives a discarded value on bad text. A file that cannot be
// opened reads as empty text and ends the same way. A discarded value is neither array nor object,
// so the callers' type checks skip it.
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

// A fraction survives here but is cut where the caller casts to int: an amount of 2.9 becomes 2.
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

// Entries that are not objects are dropped, which moves later ones down an index. A missing id or
// icon gives an empty string instead.
std::vector<ItemSlot> slotsOf(const Json& list) {
  std::vector<ItemSlot> out;
  if (!list.is_array()) return out;
  for (const auto& e : list)
    if (e.is_object()) out.push_back({textOf(e, "id"), textOf(e, "icon")});
  return out;
}

// Unlike slotsOf, a bad entry becomes a blank item and keeps its place, because the chest pools
// refer to skins by their position on the page.
std::vector<ShopItem> shopPage(const Json& catalogue, const char* key) {
  std::vector<ShopItem> out;
  auto it = catalogue.find(key);
  if (it == catalogue.end() || !it->is_array()) return out;
  for (const auto& e : *it)
    out.push_back({textOf(e, "name"), textOf(e, "icon"), textOf(e, "category"),
                   static_cast<int>(numberOf(e, "index", 0))});
  return out;
}

/// A chest pool: skin ids that name a slot of the skins page; others are logged and left out.
std::vector<int> skinPool(App& app, const Json& catalogue, const char* key, size_t skinCount) {
  std::vector<int> out;
  auto it = catalogue.find(key);
  if (it == catalogue.end() || !it->is_array()) return out;
  for (const auto& e : *it) {
    // With 40 skins on the page, ids 0 to 39 pass. The integer test comes first so that the
    // conversions after it act on a whole number. Repeated ids are kept.
    if (e.is_number_integer() && e.get<int>() >= 0 && static_cast<size_t>(e.get<int>()) < skinCount)
      out.push_back(e.get<int>());
    else
      app.log().errorf("shop.json: pool \"{}\" entry {} is not a skin of the skins page; left out", key, e.dump());
  }
  return out;
}

/// A skin material: its name alone (drawn in the default colour) or {"name", "color": [r, g, b(, a)]}.
/// The skin ids are the list's indices, so a bad entry is logged and keeps its place: without a
/// name it names no material, with a bad colour it is drawn in the default colour.
Material skinMaterialOf(App& app, const Json& entry, const std::string& where) {
  Material m;
  // The default colour is set before any check, so each early return below already carries it.
  m.color = RewardTables::kSkinColour;
  if (entry.is_string()) {
    m.name = entry.get<std::string>();
    return m;
  }
  m.name = entry.is_object() ? textOf(entry, "name") : std::string();
  if (m.name.empty()) app.log().errorf("{}: a skin material needs a \"name\"", where);
  auto colour = entry.find("color");
  if (colour == entry.end()) return m;
  bool ok = colour->is_array() && (colour->size() == 3 || colour->size() == 4) &&
            std::all_of(colour->begin(), colour->end(), [](const Json& c) { return c.is_number() && c >= 0 && c <= 1; });
  if (!ok) {
    app.log().errorf("{}: \"color\" must be [r, g, b] or [r, g, b, a], each 0 to 1; '{}' drawn in the default colour",
                     where, m.name);
    return m;
  }
  const Json& c = *colour;
  // Three components give an opaque colour: [1, 0.5, 0] is stored with alpha 1.
  m.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f};
  return m;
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
    // A missing chance reads as -1 and so fails the range test below. 0 and 100 are both accepted,
    // while 12.5 is refused because its floor is 12.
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
    // A prize without a weight gets 1, and one without an amount gets 0; only a bad type keeps an
    // entry off the wheel.
    prize.piece = {textOf(e, "icon"), textOf(e, "label"), static_cast<int>(numberOf(e, "amount", 0)),
                   static_cast<float>(numberOf(e, "weight", 1.0))};
    prize.type = *type;
    prize.unitid = textOf(e, "unitid");
    wheel.push_back(std::move(prize));
  }

  const Json catalogue = readFile(app, dir / "shop.json");
  if (catalogue.is_object()) {
    shop.skins = shopPage(catalogue, "skins");
    shop.acessorios = shopPage(catalogue, "acessorios");
    shop.avatars = shopPage(catalogue, "avatars");
    shop.emojis = shopPage(catalogue, "emojis");
    shop.efeitos = shopPage(catalogue, "efeitos");
    // The pools must come after the skins page, since its size is the bound for their ids; loaded
    // earlier, every id would be rejected.
    shop.Comun = skinPool(app, catalogue, "Comun", shop.skins.size());
    shop.Raro = skinPool(app, catalogue, "Raro", shop.skins.size());
    shop.Lendario = skinPool(app, catalogue, "Lendario", shop.skins.size());
  }

  const Json items = readFile(app, dir / "items.json");
  // Leaving here is harmless to the tables above, as everything after this point comes from
  // items.json alone.
  if (!items.is_object()) return;
  // A missing key yields a null value, which the array checks treat as an empty list.
  auto member = [&](const char* key) {
    auto it = items.find(key);
    return it != items.end() ? *it : Json();
  };
  uniqueSkins = slotsOf(member("uniqueSkins"));
  legendarySkins = slotsOf(member("legendarySkins"));
  accessories = slotsOf(member("accessories"));
  const Json materials = member("skinMaterials");
  for (size_t i = 0; materials.is_array() && i < materials.size(); ++i) {
    skinMaterials.push_back(
        skinMaterialOf(app, materials[i], fmt::format("{} skinMaterials entry {}", (dir / "items.json").string(), i)));
  }
}

}  // namespace tarrow
