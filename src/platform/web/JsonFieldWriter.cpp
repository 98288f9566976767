/*
 * Gathers values by key in an insertion-ordered JSON object and serialises it on request.
 */
#include "platform/web/JsonFieldWriter.h"

#include <nlohmann/json.hpp>

namespace tarrow {

// Starts as an empty object, not null, so a record without fields gives "{}".
JsonFieldWriter::JsonFieldWriter() : object_(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}

JsonFieldWriter::~JsonFieldWriter() = default;

// Writing a key again replaces its value but keeps its first position.
void JsonFieldWriter::operator()(std::string_view key, const std::string& field) { (*object_)[std::string(key)] = field; }
void JsonFieldWriter::operator()(std::string_view key, const int& field) { (*object_)[std::string(key)] = field; }
void JsonFieldWriter::operator()(std::string_view key, const int64_t& field) { (*object_)[std::string(key)] = field; }
// The float is stored as a double, so 0.1f prints as 0.10000000149011612.
void JsonFieldWriter::operator()(std::string_view key, const float& field) { (*object_)[std::string(key)] = field; }
void JsonFieldWriter::operator()(std::string_view key, const double& field) { (*object_)[std::string(key)] = field; }
void JsonFieldWriter::operator()(std::string_view key, const bool& field) { (*object_)[std::string(key)] = field; }

std::string JsonFieldWriter::text() const {
  // Invalid UTF-8 in a text field is replaced rather than thrown on.
  return object_->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tarrow
