#pragma once
// Records filled from JSON by key name. A record lists its fields once:
//   struct PlayerInfo {
//     std::string name; int level = 0;
//     template <class V> void fields(V& v) { v("name", name); v("level", level); }
//   };
// Field kinds: std::string, int, int64_t, float, double, bool.
// Reading: keys not listed are ignored; a missing key, or one whose value is of another kind
// (a JSON number for a string field, a string such as "12" for an int field, 3.5 or an
// out-of-range number for an int field, an object or array anywhere), leaves the field at its
// default. The backend's answers are typed exactly, so nothing is converted on a guess.
#include <string>
#include <string_view>

#include "platform/web/JsonFieldReader.h"
#include "platform/web/JsonFieldWriter.h"

namespace tarrow {

/// Fills the record from the text; false (record untouched) when the text is not a JSON object.
template <class T>
bool fromJson(std::string_view text, T& record) {
  JsonFieldReader reader(text);
  if (!reader.valid()) return false;
  record.fields(reader);
  return true;
}

/// The record as a JSON object, keys in field order.
template <class T>
std::string toJson(const T& record) {
  JsonFieldWriter writer;
  // fields() takes its visitor by reference and the writer only reads the record.
  const_cast<T&>(record).fields(writer);
  return writer.text();
}

}  // namespace tarrow
