/*
 * Flattens nested JSON into one sorted map of dotted keys and text values, which the lookups then
 * read. Environment overrides replace values only for keys already in the map, so they have to be
 * applied after the files are loaded; a file loaded later overwrites them again.
 */
#include "platform/engine/Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

extern char** environ;

namespace tarrow {

namespace {

// Recurses into objects, carrying the dotted path down. Strings are stored without quotes and
// other values as their JSON text, so {"a": {"b": 5}} becomes "a.b" = "5".
void flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, std::string>& out) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) flatten(*it, key, out);
    else if (it->is_string()) out[key] = it->get<std::string>();
    else out[key] = it->dump();
  }
}

std::string envName(const std::string& key) {
  std::string name = "TARROW_";
  for (char c : key) name += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

Config Config::defaults() {
  Config c;
  std::filesystem::path dir;
  if (const char* d = std::getenv("TARROW_CONFIG_DIR")) dir = d;
  else dir = std::filesystem::path(TARROW_SOURCE_DIR) / "config";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // Directory order is unspecified, so sorting fixes which file wins: the later name overwrites a
  // key both define.
  for (const auto& f : files) c.loadFile(f);
  c.applyEnvironment();
  return c;
}

bool Config::loadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return false;
  // With exceptions off, bad JSON comes back as a discarded value, and the map stays untouched.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  flatten(j, "", values_);
  return true;
}

void Config::applyEnvironment() {
  for (auto& [key, value] : values_)
    if (const char* v = std::getenv(envName(key).c_str())) value = v;
}

std::vector<std::string> Config::unknownEnvironment() const {
  std::set<std::string> names, sections;
  for (const auto& [key, value] : values_) {
    names.insert(envName(key));
    // The section is the part before the first dot: "rooms.region.sa" gives "TARROW_ROOMS_".
    sections.insert(envName(key.substr(0, key.find('.'))) + "_");
  }
  std::vector<std::string> unknown;
  for (char** e = environ; e && *e; ++e) {
    std::string name(*e, std::strchr(*e, '=') ? std::strchr(*e, '=') - *e : std::strlen(*e));
    if (names.count(name)) continue;
    for (const auto& section : sections)
      if (name.rfind(section, 0) == 0) {
        unknown.push_back(name);
        break;
      }
  }
  std::sort(unknown.begin(), unknown.end());
  return unknown;
}

std::optional<std::string> Config::find(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Config::get(const std::string& key, const std::string& fallback) const {
  auto v = find(key);
  return v ? *v : fallback;
}

int Config::getInt(const std::string& key, int fallback) const {
  auto v = find(key);
  if (!v) return fallback;
  char* end = nullptr;
  // The whole text must be a number: "80x" stops at the x and gives the fallback, as does an empty
  // value.
  long n = std::strtol(v->c_str(), &end, 10);
  return (end && *end == '\0' && !v->empty()) ? static_cast<int>(n) : fallback;
}

std::map<std::string, std::string> Config::withPrefix(const std::string& prefix) const {
  std::map<std::string, std::string> out;
  // The map is sorted, so keys sharing a prefix are adjacent and the loop can stop at the first
  // mismatch.
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.rfind(prefix, 0) == 0; ++it)
    out[it->first.substr(prefix.size())] = it->second;
  return out;
}

}  // namespace tarrow
