#pragma once
// Reward codes drawn from the system's cryptographic generator, without modulo bias.
// Nothing here is seeded or stored.
#include <string>
#include <string_view>

namespace tarrow::backend {

struct SecureCodes {
  /// Letters of reward codes: "A" to "N".
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMN";
  /// Digits of reward codes: "0" to "8" (never "9").
  static constexpr std::string_view kDigits = "012345678";

  /// A reward code of 10 characters, letter then digit five times (A1B2C3D4E5).
  static std::string rewardCode();
  /// Whether the text has that form.
  static bool isRewardCode(std::string_view code);
};

}  // namespace tarrow::backend
