/*
 * Names value types, merges property changes and renders values as text. The map form of
 * describe() uses the single-value form for each entry.
 */
#include "platform/net/Value.h"

#include <fmt/format.h>

namespace tarrow::net {

const char* typeName(ValueType type) {
  switch (type) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return "bool";
    case ValueType::Byte: return "byte";
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Float32: return "float";
    case ValueType::Float64: return "double";
    case ValueType::String: return "string";
    case ValueType::Vector3: return "vector3";
    case ValueType::Quaternion: return "quaternion";
    case ValueType::TextArray: return "text array";
  }
  // Reached when the argument matches no enumerator, as after casting an arbitrary byte; the
  // caller still gets printable text.
  return "unknown";
}

void mergeProperties(PropertyMap& into, const PropertyMap& changes) {
  for (const auto& [key, value] : changes) {
    // A Null for a key that is not there changes nothing.
    if (typeOf(value) == ValueType::Null) into.erase(key);
    else into[key] = value;
  }
}

std::string describe(const Value& v) {
  // std::visit needs a callable overload for each alternative of Value. The suffixes tell number
  // types apart: 3 prints as 3b for a byte, 3s for an int16 and plain 3 for an int32.
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(uint8_t b) const { return fmt::format("{}b", b); }
    std::string operator()(int16_t i) const { return fmt::format("{}s", i); }
    std::string operator()(int32_t i) const { return fmt::format("{}", i); }
    std::string operator()(float f) const { return fmt::format("{}f", f); }
    std::string operator()(double d) const { return fmt::format("{}d", d); }
    std::string operator()(const std::string& s) const { return fmt::format("\"{}\"", s); }
    std::string operator()(const Vec3& p) const { return fmt::format("({}, {}, {})", p.x, p.y, p.z); }
    std::string operator()(const Quat& q) const { return fmt::format("q({}, {}, {}, {})", q.w, q.x, q.y, q.z); }
    std::string operator()(const TextArray& a) const { return fmt::format("[{}]", fmt::join(a, ", ")); }
  };
  return std::visit(Visitor{}, v);
}

std::string describe(const PropertyMap& map) {
  std::string out;
  for (const auto& [key, value] : map) {
    // The first entry finds out still empty and gets no separator; an empty map gives an empty
    // string.
    if (!out.empty()) out += ", ";
    out += key + "=" + describe(value);
  }
  return out;
}

}  // namespace tarrow::net
