/*
 * Turns the authored JSON into shared course records and checks all of it before replacing
 * anything. The constructor goes through loadFile to loadText, which builds the courses, both name
 * lists and the room sizes in locals and moves them into the members after the last check.
 * Failures come back as a text reason and an empty string means success, so callers must test the
 * result. The list entries point into courses_, so a successful reload invalidates course pointers
 * handed out earlier.
 */
#include "lobby/Catalogue.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine/App.h"
#include "platform/engine/TextFile.h"

namespace tarrow {

namespace {

using nlohmann::json;

constexpr size_t kMinCustomEntries = 3;  // duel rooms use entries 0 and 2, training rooms entry 2
constexpr size_t kMinRankedEntries = 1;

// Looks the text up in the given name table and writes the matching value. A value that is not a
// string falls through to the same error as an unknown name, and out is left untouched.
template <class E>
bool enumFrom(const json& entry, const char* key, std::initializer_list<std::pair<const char*, E>> names, E& out,
              std::string& error) {
  auto it = entry.find(key);
  if (it == entry.end()) return true;  // the record's default stands
  if (it->is_string())
    for (auto& [name, value] : names)
      if (*it == name) {
        out = value;
        return true;
      }
  error = fmt::format("{} '{}' is not one of the known values", key, it->dump());
  return false;
}

bool textFrom(const json& entry, const char* key, std::string& out, std::string& error) {
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  if (!it->is_string()) {
    error = fmt::format("{} must be a text", key);
    return false;
  }
  out = it->get<std::string>();
  return true;
}

template <class N>
bool numberFrom(const json& entry, const char* key, N& out, std::string& error) {
  // A missing field is accepted and leaves out alone, so the default in ModGame applies; only a
  // present field of the wrong type is an error.
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  if (!it->is_number()) {
    error = fmt::format("{} must be a number", key);
    return false;
  }
  out = it->get<N>();
  return true;
}

/// The authored fields of one course; the live match fields keep their defaults.
bool courseFrom(const json& entry, ModGame& m, std::string& error) {
  if (!entry.is_object()) {
    error = "a course must be an object";
    return false;
  }
  using M = ModGame;
  // The && chain stops at the first field that fails, so error describes that field and is not
  // overwritten by later ones.
  bool ok = textFrom(entry, "NameMod", m.NameMod, error) && textFrom(entry, "DescriptionMod", m.DescriptionMod, error) &&
            textFrom(entry, "NameScene", m.NameScene, error) && textFrom(entry, "Icon", m.Icon, error) &&
            enumFrom<M::Category>(entry, "category",
                                  {{"Elimination", M::Category::Elimination}, {"Run", M::Category::Run},
                                   {"Free", M::Category::Free}},
                                  m.category, error) &&
            enumFrom<M::TypeEffect>(entry, "typeEffect",
                                    {{"Fire", M::TypeEffect::Fire}, {"Ice", M::TypeEffect::Ice},
                                     {"Other", M::TypeEffect::Other}},
                                    m.typeEffect, error) &&
            enumFrom<M::SpawnObject>(entry, "spawnObject",
                                     {{"Empty", M::SpawnObject::Empty}, {"Random", M::SpawnObject::Random},
                                      {"Sequentily", M::SpawnObject::Sequentily}},
                                     m.spawnObject, error) &&
            numberFrom(entry, "Time_Start", m.Time_Start, error) &&
            numberFrom(entry, "Time_Finish", m.Time_Finish, error) &&
            numberFrom(entry, "MinSpeedSpawn", m.MinSpeedSpawn, error) &&
            numberFrom(entry, "MaxSpeedSpawn", m.MaxSpeedSpawn, error) &&
            numberFrom(entry, "TimeGame", m.TimeGame, error);
  if (!ok) return false;
  // Both fields may be missing as far as textFrom is concerned, so the requirement is enforced
  // here. NameScene is the key by which the lists find the course.
  if (m.NameMod.empty() || m.NameScene.empty()) {
    error = "a course needs NameMod and NameScene";
    return false;
  }
  // Equal limits pass, so 0 and 0 is valid, while a minimum of 2 with a maximum of 1 is refused.
  if (m.MinSpeedSpawn < 0.0f || m.MaxSpeedSpawn < m.MinSpeedSpawn) {
    error = "MinSpeedSpawn must be at least 0 and at most MaxSpeedSpawn";
    return false;
  }
  return true;
}

}  // namespace

Catalogue::Catalogue(App& app) {
  std::filesystem::path file = defaultFile(app);
  if (std::string error = loadFile(file); !error.empty()) app.log().errorf("catalogue not loaded: {}", error);
}

std::filesystem::path Catalogue::defaultFile(App& app) {
  return app.assetsDir() / "catalogue.json";
}

std::string Catalogue::loadFile(const std::filesystem::path& file) {
  auto text = readTextFile(file);
  if (!text) return file.string() + ": cannot be read";
  return loadText(*text, file.string());
}

std::string Catalogue::loadText(const std::string& text, const std::string& origin) {
  // The false argument turns off parse exceptions; malformed text yields a discarded value, which
  // the next line reports as a reason.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return origin + ": not a JSON object";

  std::deque<ModGame> courses;
  std::map<std::string, ModGame*> byKey;
  const json& list = doc.value("courses", json::array());
  if (!list.is_array()) return origin + ": \"courses\" must be a list";
  for (size_t i = 0; i < list.size(); ++i) {
    // byKey and the lists keep this address, which holds because a deque does not move its
    // elements when it grows at the end. A vector would leave them dangling.
    ModGame& m = courses.emplace_back();
    std::string error;
    if (!courseFrom(list[i], m, error)) return fmt::format("{}: course {}: {}", origin, i, error);
    // emplace does not overwrite, so a false result means an earlier course already has this scene
    // name.
    if (!byKey.emplace(m.NameScene, &m).second)
      return fmt::format("{}: course {}: scene '{}' is used twice", origin, i, m.NameScene);
  }

  // Resolves one list of scene names to course records, keeping the authored order since the
  // position is the "mapa" index. A name may be listed more than once, and both entries then share
  // one record. An absent list counts as empty and fails on the minimum size.
  auto catalogue = [&](const char* key, size_t least, std::vector<ModGame*>& out) -> std::string {
    const json& names = doc.value(key, json::array());
    if (!names.is_array()) return fmt::format("{}: \"{}\" must be a list of scene names", origin, key);
    for (const json& name : names) {
      auto it = name.is_string() ? byKey.find(name.get<std::string>()) : byKey.end();
      if (it == byKey.end()) return fmt::format("{}: \"{}\" names no course: {}", origin, key, name.dump());
      out.push_back(it->second);
    }
    if (out.size() < least) return fmt::format("{}: \"{}\" needs at least {} entries", origin, key, least);
    return {};
  };
  std::vector<ModGame*> custom, ranked;
  if (std::string e = catalogue("custom", kMinCustomEntries, custom); !e.empty()) return e;
  if (std::string e = catalogue("ranked", kMinRankedEntries, ranked); !e.empty()) return e;

  std::vector<RoomSizeOption> sizes;
  const json& options = doc.value("roomSizes", json::array());
  if (!options.is_array()) return origin + ": \"roomSizes\" must be a list";
  for (const json& o : options) {
    // is_object comes first because value() throws on other types. A missing key yields null,
    // which fails the type test just as a wrong type does.
    if (!o.is_object() || !o.value("modo", json()).is_string() || !o.value("maxPlayers", json()).is_number_integer())
      return origin + ": a room size needs \"modo\" (text) and \"maxPlayers\" (whole number)";
    int n = o["maxPlayers"].get<int>();
    // maxPlayers is stored in eight bits; without this check 256 would wrap to 0.
    if (n < 0 || n > 255) return fmt::format("{}: room size {} is out of range", origin, n);
    sizes.push_back({o["modo"].get<std::string>(), static_cast<uint8_t>(n)});
  }
  if (sizes.empty()) return origin + ": \"roomSizes\" needs at least one option";

  // From here nothing can be refused, so a failed load has left the old contents whole. The
  // courses and the lists must be replaced together, as the lists point into the courses.
  courses_ = std::move(courses);  // deque moves keep element addresses
  modgame = std::move(custom);
  modgameRankead = std::move(ranked);
  roomSizes = std::move(sizes);
  return {};
}

ModGame* Catalogue::byScene(const std::string& scene) const {
  for (const ModGame& m : courses_)
    if (m.NameScene == scene) return const_cast<ModGame*>(&m);
  return nullptr;
}

}  // namespace tarrow
