/*
 * Validates text fields before they are used. The cleaning functions trim first, judge what is
 * left and return a copy, or nothing when it breaks a rule; the yes/no checks judge the text
 * exactly as given. Nicknames, emails and mail text all pass through one strict UTF-8 decoder,
 * which also makes nickname limits count code points, while email and mail limits count bytes.
 */
#include "server/backend/FieldRules.h"

#include <charconv>

namespace tarrow::backend {

namespace {

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view space = " \t\r\n\f\v";
  auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  // A non-space character exists by now, so the second search cannot fail; "  ab " gives first 2,
  // last 3 and length 2.
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

/// Number of code points, or nothing for invalid UTF-8 (overlong forms and surrogates included).
std::optional<size_t> codePoints(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) return std::nullopt;
    // The mask strips the length bits: for C3 A9, C3 & 1F is 3, and the loop then makes (3 << 6) |
    // 29 = E9, all in hex.
    uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length, so C0 80, which decodes to 0, fails the two-byte minimum of 0x80.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += length;
  }
  return count;
}

bool hasControl(std::string_view s, bool allowBreaks) {
  for (unsigned char c : s) {
    if (allowBreaks && (c == '\n' || c == '\r' || c == '\t')) continue;
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

bool isAccountCode(std::string_view code) {
  if (code.size() != FieldLimits::kAccountCodeLength) return false;
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::optional<int32_t> parseInt32(std::string_view text) {
  // The longest int32, "-2147483648", has 11 characters.
  if (text.empty() || text.size() > 11) return std::nullopt;
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow sets the error, and the end check refuses trailing text such as "12x".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> cleanNickname(std::string_view name) {
  name = trimmed(name);
  auto length = codePoints(name);
  if (!length || *length < FieldLimits::kNicknameMin || *length > FieldLimits::kNicknameMax) return std::nullopt;
  if (hasControl(name, false)) return std::nullopt;
  // Rosters and panels draw nicknames as rich text: a "<" or ">" would be read as markup.
  if (name.find_first_of("<>") != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> cleanEmail(std::string_view email) {
  email = trimmed(email);
  if (email.empty() || email.size() > FieldLimits::kEmailMax || !codePoints(email)) return std::nullopt;
  // Unsigned, so UTF-8 bytes from 0x80 up do not compare as negative and get refused as controls.
  for (unsigned char c : email)
    if (c <= 0x20 || c == 0x7F) return std::nullopt;
  auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos)
    return std::nullopt;
  std::string_view domain = email.substr(at + 1);
  auto dot = domain.find('.');
  // An empty domain has no dot and stops at the npos test, so back() is never called on it.
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return std::nullopt;
  return std::string(email);
}

bool isPlainText(std::string_view text) { return codePoints(text).has_value() && !hasControl(text, true); }

bool isMailText(std::string_view text) {
  return text.size() <= FieldLimits::kMailTextMax && isPlainText(text) && text.find('|') == std::string_view::npos &&
         text.find('%') == std::string_view::npos;
}

std::string maskSecret(std::string_view secret) {
  return std::string(secret.substr(0, 2)) + "****";
}

}  // namespace tarrow::backend
