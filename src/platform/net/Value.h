#pragma once
// The typed values the room service carries: stream values, remote-call arguments and
// custom properties. A value keeps the exact type it was written with; a reader that asks
// for another type gets an error, never a silent conversion.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Maths.h"

namespace tarrow::net {

/// The tag each value travels with. Null is an absent string (and, in a property map,
/// the removal of a key).
enum class ValueType : uint8_t {
  Null = 0,
  Bool = 1,
  Byte = 2,
  Int16 = 3,
  Int32 = 4,
  Float32 = 5,
  Float64 = 6,
  String = 7,
  Vector3 = 8,
  Quaternion = 9,
  TextArray = 10,
};
constexpr uint8_t kValueTypeCount = 11;

using TextArray = std::vector<std::string>;

/// Alternatives are in ValueType order, so index() is the wire tag.
using Value = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, float, double, std::string,
                           Vec3, Quat, TextArray>;

/// Custom properties: key → value. Writing a Null value removes the key.
using PropertyMap = std::map<std::string, Value>;

inline ValueType typeOf(const Value& v) { return static_cast<ValueType>(v.index()); }
const char* typeName(ValueType type);

/// The value as T when it holds exactly a T.
template <class T>
std::optional<T> valueAs(const Value& v) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  return std::nullopt;
}

/// Applies a change set: Null values remove their key, others replace it.
void mergeProperties(PropertyMap& into, const PropertyMap& changes);

/// A readable rendering for logs ("avatar=3, mod=\"rankead\"").
std::string describe(const Value& v);
std::string describe(const PropertyMap& map);

}  // namespace tarrow::net
