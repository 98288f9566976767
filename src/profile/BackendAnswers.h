#pragma once
// Reading the plain-text answers of the backend's scripts.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/rankInfo.h"

namespace tarrow::answers {

/// The text marks a script fault on the backend.
bool isScriptFault(std::string_view text);

/// The ranking: a JSON array of rows, best first. An element that is not an object gives an
/// empty row; a text that is not a JSON array gives no rows.
std::vector<rankInfo> parseRanking(std::string_view text);

/// The player's own 0-based position: the text between the third and the fourth double quote
/// (the value of the first key of {"key":"value"}); nullopt when there is none.
std::optional<std::string> parseOwnPosition(std::string_view text);

/// Mailbox pieces (messages, titles, senders): the text split at "%", each of the first three
/// pieces split at "|"; nullopt with fewer than three pieces.
std::optional<std::array<std::vector<std::string>, 3>> parseMailbox(std::string_view text);

/// "recoveryAcc.php" confirmed the e-mail and code pair.
bool recoveryAccepted(std::string_view text);

/// "tradeNick.php" changed the nickname: "true" once surrounding white space is removed.
bool nicknameChanged(std::string_view text);

/// "ticket.php": the identity ticket for the room service, white space around it allowed;
/// nullopt for anything that is not one ticket of printable ASCII within the length bound.
std::optional<std::string> parseIdentityTicket(std::string_view text);

/// A decimal integer, white space around it allowed; nullopt otherwise.
std::optional<int> parseDecimal(std::string_view text);

std::vector<std::string> split(std::string_view text, char separator);
std::string_view trim(std::string_view text);

}  // namespace tarrow::answers
