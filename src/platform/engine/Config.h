#pragma once
// Deployment settings (backend URL, cipher key and IV, region addresses, links, ad ids,
// app version): text values by dotted key, read from config/*.json and overridable by the
// environment (TARROW_BACKEND_URL overrides "backend.url") or by the program.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarrow {

class Config {
 public:
  /// The defaults shipped in config/ (TARROW_CONFIG_DIR, else the source tree's config/),
  /// with environment overrides applied.
  static Config defaults();

  /// Merges a JSON file of nested objects; nested keys are joined with ".". False if unreadable.
  bool loadFile(const std::filesystem::path& file);
  void applyEnvironment();
  /// TARROW_… variables that look like a setting of a known section (TARROW_ROOMS_…) but name
  /// no key: an operator's typo, which would otherwise be ignored in silence.
  std::vector<std::string> unknownEnvironment() const;

  void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  std::optional<std::string> find(const std::string& key) const;
  std::string get(const std::string& key, const std::string& fallback = {}) const;
  int getInt(const std::string& key, int fallback = 0) const;
  /// Every key that starts with the prefix, with the prefix removed ("rooms.region." → "sa").
  std::map<std::string, std::string> withPrefix(const std::string& prefix) const;
  const std::map<std::string, std::string>& all() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace tarrow
