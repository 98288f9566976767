#pragma once
// The device-side checks of typed nicknames and recovery e-mail addresses.
#include <string>
#include <string_view>
#include <vector>

namespace tarrow {

enum class NicknameCheck { Ok, TooShort, ForbiddenText };

/// Fewer than 4 characters (UTF-8 code points) is too short; containing any of the forbidden
/// texts is refused.
NicknameCheck checkNickname(std::string_view nickname, const std::vector<std::string>& forbidden);

enum class RecoveryEmailCheck { Ok, ForbiddenCharacter, Malformed };

/// "'", "/" or "-" are refused outright; otherwise the address must be longer than 9
/// characters and contain "@" and ".".
RecoveryEmailCheck checkRecoveryEmail(std::string_view email);

/// Code points in a UTF-8 text.
size_t utf8Length(std::string_view text);

}  // namespace tarrow
