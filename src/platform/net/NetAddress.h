#pragma once
// "host:port" parsing shared by the client transports and the server front.
#include <cstdint>
#include <optional>
#include <string>

namespace tarrow::net {

struct NetAddress {
  std::string host;
  uint16_t port = 0;
  std::string text() const { return host + ":" + std::to_string(port); }
};

/// "127.0.0.1:5055" → {"127.0.0.1", 5055}; port 0 is allowed (the OS chooses).
std::optional<NetAddress> parseAddress(const std::string& text);

}  // namespace tarrow::net
