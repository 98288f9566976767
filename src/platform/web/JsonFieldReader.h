#pragma once
// Fills record fields from one parsed JSON object by key name (see JsonRecord.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tarrow {

class JsonFieldReader {
 public:
  /// Parses the text; valid() is false unless it is a JSON object.
  explicit JsonFieldReader(std::string_view text);
  ~JsonFieldReader();
  bool valid() const { return object_ != nullptr; }

  // A field keeps its value unless the key is present with a value of the field's kind:
  // a string for std::string, an integer in range for int/int64_t (not 3.5, not "3"),
  // any number for float/double, true/false for bool.
  void operator()(std::string_view key, std::string& field) const;
  void operator()(std::string_view key, int& field) const;
  void operator()(std::string_view key, int64_t& field) const;
  void operator()(std::string_view key, float& field) const;
  void operator()(std::string_view key, double& field) const;
  void operator()(std::string_view key, bool& field) const;

 private:
  const nlohmann::json* find(std::string_view key) const;
  std::unique_ptr<nlohmann::json> object_;
};

}  // namespace tarrow
