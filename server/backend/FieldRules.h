#pragma once
// What the backend accepts in a request field. Each check returns the cleaned value, or
// nothing when the value is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarrow::backend {

struct FieldLimits {
  static constexpr size_t kAccountCodeLength = 6;
  static constexpr size_t kNicknameMin = 3;   ///< code points, after trimming
  static constexpr size_t kNicknameMax = 16;
  static constexpr size_t kEmailMax = 254;
  static constexpr size_t kMailTextMax = 2000;
};

/// An account code as devices make them: 6 upper-case ASCII letters or digits.
bool isAccountCode(std::string_view code);
/// A decimal 32-bit integer with an optional minus sign.
std::optional<int32_t> parseInt32(std::string_view text);
/// Trimmed, valid UTF-8, 3 to 16 code points, no control characters and no "<" or ">".
std::optional<std::string> cleanNickname(std::string_view name);
/// Trimmed address of the form local@domain.tld, without spaces or control characters.
std::optional<std::string> cleanEmail(std::string_view email);
/// Valid UTF-8 without control characters other than line breaks and tabs.
bool isPlainText(std::string_view text);
/// A mailbox text: plain, bounded, and free of the "|" and "%" that separate mailbox pieces.
bool isMailText(std::string_view text);
/// Shows the first two characters only ("AB****"): account codes are credentials.
std::string maskSecret(std::string_view secret);

}  // namespace tarrow::backend
