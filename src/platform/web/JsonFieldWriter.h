#pragma once
// Collects record fields into one JSON object, in the order they are visited (see JsonRecord.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tarrow {

class JsonFieldWriter {
 public:
  JsonFieldWriter();
  ~JsonFieldWriter();

  void operator()(std::string_view key, const std::string& field);
  void operator()(std::string_view key, const int& field);
  void operator()(std::string_view key, const int64_t& field);
  void operator()(std::string_view key, const float& field);   ///< NaN and infinities as null
  void operator()(std::string_view key, const double& field);  ///< NaN and infinities as null
  void operator()(std::string_view key, const bool& field);

  /// The object as compact JSON text.
  std::string text() const;

 private:
  std::unique_ptr<nlohmann::ordered_json> object_;
};

}  // namespace tarrow
