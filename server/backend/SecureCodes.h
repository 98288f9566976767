#pragma once
// Codes drawn from the operating system's cryptographic generator (OpenSSL RAND_bytes),
// without modulo bias. Nothing here is seeded or stored.
#include <optional>
#include <string>
#include <string_view>

namespace tarrow::backend {

struct SecureCodes {
  /// Letters of reward codes: "A" to "N".
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMN";
  /// Digits of reward codes: "0" to "8" (never "9").
  static constexpr std::string_view kDigits = "012345678";

  /// A reward code of 10 characters, letter then digit five times (A1B2C3D4E5); empty only
  /// when the generator fails.
  static std::optional<std::string> rewardCode();
  /// Whether the text has that form.
  static bool isRewardCode(std::string_view code);
  /// A uniform index below n (n ≥ 1); empty when the generator fails.
  static std::optional<unsigned> uniformBelow(unsigned n);
};

}  // namespace tarrow::backend
