/*
 * Draws reward codes one character at a time from random bytes and checks text against the same
 * alternating pattern.
 */
#include "server/backend/SecureCodes.h"

#include <openssl/rand.h>

#include <cstdint>

namespace tarrow::backend {

// For n = 14 the limit is 252, so bytes 252 to 255 are redrawn. n must lie in 1 to 256: above that
// the limit is 0 and the loop would never end.
std::optional<unsigned> SecureCodes::uniformBelow(unsigned n) {
  // Bytes at or above the largest multiple of n are redrawn, so every index is equally likely.
  const unsigned limit = 256 - 256 % n;
  for (;;) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) return std::nullopt;
    if (byte < limit) return byte % n;
  }
}

std::optional<std::string> SecureCodes::rewardCode() {
  std::string code;
  for (int i = 0; i < 10; ++i) {
    std::string_view alphabet = i % 2 == 0 ? kLetters : kDigits;
    auto pick = uniformBelow(static_cast<unsigned>(alphabet.size()));
    if (!pick) return std::nullopt;
    code += alphabet[*pick];
  }
  return code;
}

// Tests the form only, not whether such a code was ever issued.
bool SecureCodes::isRewardCode(std::string_view code) {
  if (code.size() != 10) return false;
  for (size_t i = 0; i < code.size(); ++i) {
    std::string_view alphabet = i % 2 == 0 ? kLetters : kDigits;
    if (alphabet.find(code[i]) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace tarrow::backend
