#pragma once
// The device's key/value settings: 32-bit integers, 32-bit floats and texts under
// case-sensitive keys. An absent key (or one holding another type) reads as 0, 0.0 or "".
// One file per device, replaced atomically so a crash leaves the old or the new content.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace tarrow {

class Log;

class SettingsStore {
 public:
  using Value = std::variant<int32_t, float, std::string>;

  /// Loads the file if it exists; a damaged file is logged and the store starts empty.
  SettingsStore(std::filesystem::path file, Log& log);
  ~SettingsStore();

  void setInt(const std::string& key, int32_t value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);
  int32_t getInt(const std::string& key, int32_t fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.0f) const;
  std::string getString(const std::string& key, const std::string& fallback = {}) const;
  bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
  void deleteKey(const std::string& key);
  void deleteAll();
  const std::map<std::string, Value>& values() const { return values_; }

  /// Marks a key whose every change is written to the file at once instead of at the next
  /// frame-end save: for the few values a crash must not lose (an account's identity).
  void writeThrough(const std::string& key) { writeThrough_.insert(key); }

  static constexpr double kSaveIntervalSeconds = 1.0;  ///< least game time between frame-end saves

  /// Writes the file now.
  bool save();
  /// Writes the file if anything changed and the last save is old enough; the engine calls it
  /// at the end of every frame, so a setting written each frame costs one write a second.
  void flushIfDue(double now) {
    if (dirty_ && now - lastSave_ >= kSaveIntervalSeconds) {
      lastSave_ = now;
      save();
    }
  }
  void flush() {
    if (dirty_) save();
  }
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void set(const std::string& key, Value v);
  void saveIfWrittenThrough(const std::string& key) {
    if (writeThrough_.count(key)) save();
  }

  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, Value> values_;
  std::set<std::string, std::less<>> writeThrough_;
  bool dirty_ = false;
  double lastSave_ = -kSaveIntervalSeconds;
};

}  // namespace tarrow
