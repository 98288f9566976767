/*
 * Turns the backend's text answers into typed values. A reader that does not find the shape it
 * needs gives nullopt, false or no rows, so callers test the result instead of parsing again. The
 * readers share split, which returns owned strings, and trim, which returns a view into the
 * caller's text.
 */
#include "profile/BackendAnswers.h"

#include "platform/crypto/IdentityTicket.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/web/JsonRecord.h"

namespace tarrow::answers {

bool isScriptFault(std::string_view text) { return text.find("<br />") != std::string_view::npos; }

std::vector<rankInfo> parseRanking(std::string_view text) {
  std::vector<rankInfo> rows;
  // With exceptions off, malformed text comes back as a discarded value, tested on the next line.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return rows;
  // Sized up front so that a bad element leaves a default row in its place and the rows below keep
  // their positions.
  rows.resize(json.size());
  for (size_t i = 0; i < json.size(); ++i)
    if (json[i].is_object()) fromJson(json[i].dump(), rows[i]);
  return rows;
}

std::optional<std::string> parseOwnPosition(std::string_view text) {
  // {"0":"17"} splits into {, 0, :, 17 and }, so piece 3 is 17.
  auto pieces = split(text, '"');
  if (pieces.size() < 4) return std::nullopt;
  return pieces[3];
}

std::optional<std::array<std::vector<std::string>, 3>> parseMailbox(std::string_view text) {
  auto pieces = split(text, '%');
  if (pieces.size() < 3) return std::nullopt;
  return std::array<std::vector<std::string>, 3>{split(pieces[0], '|'), split(pieces[1], '|'),
                                                 split(pieces[2], '|')};
}

bool recoveryAccepted(std::string_view text) { return trim(text) == "1"; }

bool nicknameChanged(std::string_view text) { return trim(text) == "true"; }

std::optional<int> parseDecimal(std::string_view text) {
  text = trim(text);
  // from_chars takes a minus sign but no plus, so one plus is dropped: "+7" gives 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must reach the last byte, so "12a" is refused; a number too large for int sets error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    // Empty pieces are kept: "a||b" gives three, and an empty text gives one empty piece.
    pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

std::optional<std::string> parseIdentityTicket(std::string_view text) {
  text = trim(text);
  if (!text.starts_with("t1.") || text.size() > kMaxTicketBytes) return std::nullopt;
  // Bytes above 127 fail here whether char is signed (negative, so below ' ') or unsigned (above
  // '~').
  for (char c : text)
    if (c <= ' ' || c > '~') return std::nullopt;
  return std::string(text);
}

}  // namespace tarrow::answers
