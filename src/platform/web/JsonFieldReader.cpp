/*
 * Parses the text once on construction and keeps the result only if it is an object. Each call
 * then looks up one key, checks the JSON type and assigns the field only on a match, so bad text,
 * missing keys and wrong types leave fields as they were.
 */
#include "platform/web/JsonFieldReader.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace tarrow {

namespace {

template <class Int>
void readInteger(const nlohmann::json* value, Int& field) {
  if (!value) return;
  // Tested first because is_number_integer() also holds for unsigned values; read as int64_t,
  // 18446744073709551615 would turn into -1 and pass the range check.
  if (value->is_number_unsigned()) {
    auto n = value->get<uint64_t>();
    if (n <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) field = static_cast<Int>(n);
  } else if (value->is_number_integer()) {
    auto n = value->get<int64_t>();
    if (n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max()) field = static_cast<Int>(n);
  }
}

}  // namespace

JsonFieldReader::JsonFieldReader(std::string_view text) {
  // The final false turns parse exceptions off, so malformed text gives a discarded value.
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) object_ = std::make_unique<nlohmann::json>(std::move(parsed));
}

// Defined here because unique_ptr needs the complete JSON type to delete it, and the header only
// forward-declares that type.
JsonFieldReader::~JsonFieldReader() = default;

const nlohmann::json* JsonFieldReader::find(std::string_view key) const {
  if (!object_) return nullptr;
  auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

void JsonFieldReader::operator()(std::string_view key, std::string& field) const {
  if (auto* v = find(key); v && v->is_string()) field = v->get<std::string>();
}

void JsonFieldReader::operator()(std::string_view key, int& field) const { readInteger(find(key), field); }

void JsonFieldReader::operator()(std::string_view key, int64_t& field) const { readInteger(find(key), field); }

void JsonFieldReader::operator()(std::string_view key, float& field) const {
  if (auto* v = find(key); v && v->is_number()) field = v->get<float>();
}

void JsonFieldReader::operator()(std::string_view key, double& field) const {
  if (auto* v = find(key); v && v->is_number()) field = v->get<double>();
}

void JsonFieldReader::operator()(std::string_view key, bool& field) const {
  if (auto* v = find(key); v && v->is_boolean()) field = v->get<bool>();
}

}  // namespace tarrow
