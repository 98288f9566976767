/*
 * Reads the named colours of the style file once, at construction, and keeps the first problem met
 * as a message that starts with the file's path. Reading stops at a bad entry, but the colours
 * stored before it can still be found.
 */
#include "platform/ui/Palette.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/engine/App.h"
#include "platform/engine/TextFile.h"

namespace tarrow {

namespace {

bool hexByte(std::string_view s, float& out) {
  // Reads exactly two characters, so the caller must have checked the length. The end test matters
  // because from_chars accepts "1G" as 1 and merely stops early.
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + 2, v, 16);
  if (ec != std::errc() || end != s.data() + 2) return false;
  out = static_cast<float>(v) / 255.0f;
  return true;
}

}  // namespace

std::optional<Color> parseHexColor(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  std::string_view hex = text.substr(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  Color c;
  if (!hexByte(hex.substr(0, 2), c.r) || !hexByte(hex.substr(2, 2), c.g) || !hexByte(hex.substr(4, 2), c.b))
    return std::nullopt;
  // Six digits leave the alpha that a new Color starts with.
  if (hex.size() == 8 && !hexByte(hex.substr(6, 2), c.a)) return std::nullopt;
  return c;
}

Palette::Palette(App& app) : file_(app.assetsDir() / "ui" / "style.json") {
  auto text = readTextFile(file_);
  // Passing false turns parse exceptions off: malformed text comes back as a discarded value,
  // which is tested below.
  nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!text) error_ = "cannot be read";
  else if (doc.is_discarded() || !doc.is_object() || !doc.contains("palette")) error_ = "has no \"palette\" group";
  else error_ = read(doc["palette"]);
  if (!error_.empty()) error_ = file_.string() + ": " + error_;
}

std::string Palette::read(const nlohmann::json& group) {
  if (!group.is_object()) return "entry \"palette\" is missing or not an object";
  for (auto& [name, value] : group.items()) {
    auto colour = value.is_string() ? parseHexColor(value.get<std::string>()) : std::nullopt;
    if (!colour) return "entry \"palette." + name + "\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    colours_[name] = *colour;
  }
  return {};
}

const Color* Palette::find(const std::string& name) const {
  auto it = colours_.find(name);
  return it == colours_.end() ? nullptr : &it->second;
}

}  // namespace tarrow
