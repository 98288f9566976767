#pragma once
// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /", "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace tarrow {

std::string base64Encode(std::string_view bytes);
/// Strict: the length is a multiple of 4, only the alphabet, at most two "=" and only at the
/// end, unused trailing bits zero, no white space. nullopt otherwise.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tarrow
