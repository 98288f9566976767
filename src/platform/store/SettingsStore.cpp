/*
 * Keeps typed settings in a map and mirrors them to a JSON file. The constructor loads the file,
 * the getters read only the map, and every setter goes through set(), which marks the store dirty
 * and saves at once if the key is written through. Other changes wait for flushIfDue(), flush() or
 * the destructor. A save writes a temporary file completely and then renames it over the real one.
 * An empty path makes the store memory-only.
 */
#include "platform/store/SettingsStore.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace tarrow {

namespace {

// File layout: {"version":1,"values":{"key":{"i":5} | {"f":1.5} | {"s":"text"}}}
nlohmann::json encode(const std::map<std::string, SettingsStore::Value>& values) {
  // Starts as an object because a default json value is null: an empty store would then be written
  // as null, which load() rejects.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, v] : values) {
    // The one-letter tag keeps the type across a restart. Without it a float 5 could come back as
    // an integer, and getFloat() would return its fallback.
    if (auto* i = std::get_if<int32_t>(&v)) out[key] = {{"i", *i}};
    else if (auto* f = std::get_if<float>(&v)) out[key] = {{"f", *f}};
    else out[key] = {{"s", std::get<std::string>(v)}};
  }
  return {{"version", 1}, {"values", out}};
}

// Returns true only if every byte was written and both fsync and close succeeded; save() relies on
// this before it replaces the old file.
bool writeDurably(const std::filesystem::path& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  // write() may accept fewer bytes than asked, so each pass resumes at done: 100 bytes may go out
  // as 60 and then 40.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  bool ok = ::fsync(fd) == 0;
  // close() stands first so that the descriptor is released even when fsync failed.
  return ::close(fd) == 0 && ok;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) { load(); }

SettingsStore::~SettingsStore() { flush(); }

void SettingsStore::load() {
  if (file_.empty()) return;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;  // first start on this device
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
  auto doc = nlohmann::json::parse(buffer.str(), nullptr, false);
  auto damaged = [&](const char* why) {
    log_.errorf("settings file {} is damaged ({}); starting with empty settings", file_.string(), why);
    // Loading is all or nothing: entries read before the bad one are dropped too.
    values_.clear();
  };
  if (doc.is_discarded() || !doc.is_object()) return damaged("not a settings document");
  auto it = doc.find("values");
  if (it == doc.end() || !it->is_object()) return damaged("no values");
  for (auto e = it->begin(); e != it->end(); ++e) {
    const auto& v = e.value();
    if (!v.is_object() || v.size() != 1) return damaged("bad entry");
    if (v.contains("i") && v["i"].is_number_integer()) values_[e.key()] = v["i"].get<int32_t>();
    else if (v.contains("f") && v["f"].is_number()) values_[e.key()] = v["f"].get<float>();
    else if (v.contains("s") && v["s"].is_string()) values_[e.key()] = v["s"].get<std::string>();
    else return damaged("bad entry");
  }
}

bool SettingsStore::save() {
  // Cleared up front and set again on each failure below, so a failed write stays pending for a
  // later flush.
  dirty_ = false;
  if (file_.empty()) return true;
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays within one directory.
  auto tmp = file_;
  tmp += ".tmp";
  // Texts from outside may hold bytes that are not UTF-8: keep them rather than throw.
  std::string bytes = encode(values_).dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!writeDurably(tmp, bytes)) {
    log_.errorf("could not write settings file {}", tmp.string());
    dirty_ = true;
    return false;
  }
  // On success this also clears ec, so an error left by create_directories is not mistaken for a
  // failed rename.
  std::filesystem::rename(tmp, file_, ec);
  if (ec) {
    log_.errorf("could not replace settings file {}: {}", file_.string(), ec.message());
    dirty_ = true;
    return false;
  }
  return true;
}

void SettingsStore::set(const std::string& key, Value v) {
  values_[key] = std::move(v);
  dirty_ = true;
  saveIfWrittenThrough(key);
}

void SettingsStore::setInt(const std::string& key, int32_t value) { set(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { set(key, value); }

// Types are not converted: if the key holds the float 1.5, getInt(key, 7) returns 7.
int32_t SettingsStore::getInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : fallback;
}

float SettingsStore::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void SettingsStore::deleteKey(const std::string& key) {
  // Removing an absent key changes nothing, so it causes no write.
  if (!values_.erase(key)) return;
  dirty_ = true;
  saveIfWrittenThrough(key);
}

void SettingsStore::deleteAll() {
  if (values_.empty()) return;
  // Has to be worked out before the clear, after which no key would be found and the deletion of a
  // written-through key would wait.
  bool durable = std::any_of(writeThrough_.begin(), writeThrough_.end(),
                             [&](const std::string& key) { return values_.count(key) > 0; });
  values_.clear();
  dirty_ = true;
  if (durable) save();
}

}  // namespace tarrow
