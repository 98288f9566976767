/*
 * Checks names and property maps against the configured limits. The two name checks answer true or
 * false, while the map checks answer with a reason, where an empty string means accepted. merged
 * runs changes first, and changes puts each key through name, so the rules for keys live in one
 * place.
 */
#include "server/rooms/Validation.h"

#include <fmt/format.h>

#include "platform/net/ByteWriter.h"

namespace tarrow::rooms {

bool Validation::name(std::string_view s, bool allowEmpty) const {
  if (s.empty()) return allowEmpty;
  if (s.size() > static_cast<size_t>(limits_.maxNameLength)) return false;
  // The bytes are read as unsigned because a signed char would make UTF-8 bytes such as 0xC3
  // negative, and so refuse accented names as control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool Validation::nickname(std::string_view s, bool allowEmpty) const {
  return name(s, allowEmpty) && s.find_first_of("<>") == std::string_view::npos;
}

std::string Validation::changes(const net::PropertyMap& changes) const {
  for (const auto& [key, value] : changes) {
    // The key has failed its check and may be of any length, so the message quotes at most 64
    // characters.
    if (!name(key)) return fmt::format("property key '{:.64}' is not a valid name", key);
    size_t limit = static_cast<size_t>(limits_.maxPropertyStringBytes);
    if (auto s = std::get_if<std::string>(&value); s && s->size() > limit)
      return fmt::format("property '{}' is longer than {} bytes", key, limit);
    if (auto a = std::get_if<net::TextArray>(&value)) {
      if (a->size() > static_cast<size_t>(limits_.maxPropertyKeys))
        return fmt::format("property '{}' has more than {} items", key, limits_.maxPropertyKeys);
      for (const auto& item : *a)
        if (item.size() > limit) return fmt::format("an item of property '{}' is longer than {} bytes", key, limit);
    }
  }
  return {};
}

std::string Validation::merged(const net::PropertyMap& current, const net::PropertyMap& changes) const {
  // Values are bounded before the copy and the encoding below are paid for.
  if (auto why = this->changes(changes); !why.empty()) return why;
  net::PropertyMap after = current;
  net::mergeProperties(after, changes);
  if (after.size() > static_cast<size_t>(limits_.maxPropertyKeys))
    return fmt::format("more than {} properties", limits_.maxPropertyKeys);
  // The size is that of the encoded map, so keys and encoding overhead count too.
  net::ByteWriter w;
  w.properties(after);
  if (w.size() > static_cast<size_t>(limits_.maxPropertyMapBytes))
    return fmt::format("properties larger than {} bytes", limits_.maxPropertyMapBytes);
  return {};
}

}  // namespace tarrow::rooms
