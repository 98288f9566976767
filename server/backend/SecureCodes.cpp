#include "server/backend/SecureCodes.h"

#include "platform/crypto/SecureRandom.h"

namespace tarrow::backend {

std::string SecureCodes::rewardCode() {
  std::string code;
  for (int i = 0; i < 10; ++i) {
    std::string_view alphabet = i % 2 == 0 ? kLetters : kDigits;
    code += alphabet[secureRandomBelow(static_cast<int>(alphabet.size()))];
  }
  return code;
}

bool SecureCodes::isRewardCode(std::string_view code) {
  if (code.size() != 10) return false;
  for (size_t i = 0; i < code.size(); ++i) {
    std::string_view alphabet = i % 2 == 0 ? kLetters : kDigits;
    if (alphabet.find(code[i]) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace tarrow::backend
