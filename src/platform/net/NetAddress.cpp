/*
 * Splits an address at its last colon, with a host and a whole decimal port required.
 */
#include "platform/net/NetAddress.h"

#include <charconv>

namespace tarrow::net {

std::optional<NetAddress> parseAddress(const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  unsigned port = 0;
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, port);
  // from_chars stops at the first non-digit, so "80x" leaves ptr short of end.
  if (ec != std::errc() || ptr != end || port > 65535) return std::nullopt;
  return NetAddress{text.substr(0, colon), static_cast<uint16_t>(port)};
}

}  // namespace tarrow::net
