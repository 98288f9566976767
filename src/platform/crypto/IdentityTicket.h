#pragma once
// The identity ticket: what the account backend vouches for about a logged-in device, signed
// with HMAC-SHA256 under a secret the backend and the room service share. The room service
// believes the nickname, role and badge a ticket names until it expires, and nothing a
// client says about itself.
//
// Text form: "t1." Base64(claims) "." Base64(signature), the claims being the account id,
// the expiry (unix seconds), the role, the verified flag and the nickname, one per line
// (the nickname last, so it may hold anything but nothing follows it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarrow {

struct IdentityClaims {
  int64_t accountId = 0;
  std::string nickname;
  std::string status;    ///< role: "", "vip", "gm", "adm", "influencer", …
  std::string verified;  ///< "sim" for a verified account
  int64_t expiresAt = 0; ///< unix seconds
  bool operator==(const IdentityClaims&) const = default;
};

/// Longest ticket text either side accepts.
constexpr size_t kMaxTicketBytes = 1024;

std::string issueTicket(const IdentityClaims& claims, std::string_view secret);

enum class TicketFault { None, Missing, Malformed, Forged, Expired };
const char* ticketFaultText(TicketFault fault);

struct TicketCheck {
  TicketFault fault = TicketFault::None;
  IdentityClaims claims;  ///< meaningful only without a fault
};
/// The claims of a ticket signed under `secret` that has not expired at `nowUnix`.
TicketCheck checkTicket(std::string_view ticket, std::string_view secret, int64_t nowUnix);

/// A secret kept in a file (the servers' --ticket-secret-file), trailing line ends removed;
/// nullopt when the file cannot be read or holds nothing.
std::optional<std::string> readSecretFile(const std::string& path);

}  // namespace tarrow
