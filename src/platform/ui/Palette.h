#pragma once
// The interface's named colours: the "palette" of the style file (assets/ui/style.json), the
// one home of the look. Screen files name them ("color": "panel") where they would otherwise
// write numbers, and the painter takes its own colours from the same entries.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/Color.h"

namespace tarrow {

class App;

/// "#RRGGBB" or "#RRGGBBAA"; nothing for any other text.
std::optional<Color> parseHexColor(std::string_view text);

class Palette {
 public:
  /// The palette of the App's style file (read once; a fault is kept in error()).
  explicit Palette(App& app);
  Palette() = default;

  /// Reads a "palette" group of named "#RRGGBB(AA)" entries; empty on success, else the first
  /// fault as "entry \"palette.NAME\" …".
  std::string read(const nlohmann::json& group);

  const Color* find(const std::string& name) const;
  const std::map<std::string, Color>& colours() const { return colours_; }
  /// Empty when the file was read, else "FILE: what is wrong".
  const std::string& error() const { return error_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::map<std::string, Color> colours_;
  std::filesystem::path file_;
  std::string error_;
};

}  // namespace tarrow
