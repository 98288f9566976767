/*
 * Vets typed account texts on the device, measuring length in code points rather than bytes.
 */
#include "profile/AccountChecks.h"

namespace tarrow {

size_t utf8Length(std::string_view text) {
  size_t n = 0;
  // Continuation bytes look like 10xxxxxx and are skipped, so "é" (C3 A9) counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

NicknameCheck checkNickname(std::string_view nickname, const std::vector<std::string>& forbidden) {
  if (utf8Length(nickname) < 4) return NicknameCheck::TooShort;
  // An empty entry is skipped because find would match it in every nickname.
  for (const auto& part : forbidden)
    if (!part.empty() && nickname.find(part) != std::string_view::npos) return NicknameCheck::ForbiddenText;
  return NicknameCheck::Ok;
}

RecoveryEmailCheck checkRecoveryEmail(std::string_view email) {
  if (email.find_first_of("'/-") != std::string_view::npos) return RecoveryEmailCheck::ForbiddenCharacter;
  bool shaped = utf8Length(email) > 9 && email.find('@') != std::string_view::npos &&
                email.find('.') != std::string_view::npos;
  return shaped ? RecoveryEmailCheck::Ok : RecoveryEmailCheck::Malformed;
}

}  // namespace tarrow
