/*
 * Builds and checks signed text tickets. Issuing joins the claims into lines, signs those bytes
 * with HMAC-SHA256 and Base64-encodes both parts. Checking undoes this in reverse and compares
 * signatures before it parses, so claims are read only from text signed under the same secret. No
 * state is kept between calls: the secret and the current time come from the caller.
 */
#include "platform/crypto/IdentityTicket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/crypto/Base64.h"

namespace tarrow {

namespace {

constexpr std::string_view kPrefix = "t1.";

// Gives the raw digest, 32 bytes for SHA-256, not hex text. The bytes may include zeros, so the
// string is built with an explicit length.
std::string signature(std::string_view claims, std::string_view secret) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(claims.data()),
       claims.size(), mac, &length);
  return std::string(reinterpret_cast<const char*>(mac), length);
}

// The whole text must be one decimal number: "12" gives 12, while "12x", " 12" and "" give
// nothing, as does a value beyond 64 bits.
std::optional<int64_t> number(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<IdentityClaims> parseClaims(std::string_view text) {
  std::vector<std::string_view> lines;
  // Each pass cuts one line off the front; what remains after four is the nickname.
  // "7\n900\nvip\nsim\nAna" leaves "Ana". The role and the flag may be empty, the nickname may
  // not.
  for (int i = 0; i < 4; ++i) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return std::nullopt;
    lines.push_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  auto id = number(lines[0]);
  auto expiry = number(lines[1]);
  if (!id || !expiry || text.empty()) return std::nullopt;
  return IdentityClaims{*id, std::string(text), std::string(lines[2]), std::string(lines[3]), *expiry};
}

}  // namespace

std::string issueTicket(const IdentityClaims& c, std::string_view secret) {
  std::string claims = std::to_string(c.accountId) + "\n" + std::to_string(c.expiresAt) + "\n" + c.status + "\n" +
                       c.verified + "\n" + c.nickname;
  return std::string(kPrefix) + base64Encode(claims) + "." + base64Encode(signature(claims, secret));
}

const char* ticketFaultText(TicketFault fault) {
  switch (fault) {
    case TicketFault::None: return "valid";
    case TicketFault::Missing: return "no identity ticket";
    case TicketFault::Malformed: return "unreadable identity ticket";
    case TicketFault::Forged: return "identity ticket not signed by the backend";
    case TicketFault::Expired: return "identity ticket expired";
  }
  return "?";
}

TicketCheck checkTicket(std::string_view ticket, std::string_view secret, int64_t nowUnix) {
  if (ticket.empty()) return {TicketFault::Missing, {}};
  if (ticket.size() > kMaxTicketBytes || !ticket.starts_with(kPrefix)) return {TicketFault::Malformed, {}};
  ticket.remove_prefix(kPrefix.size());
  size_t dot = ticket.find('.');
  if (dot == std::string_view::npos) return {TicketFault::Malformed, {}};
  auto claims = base64Decode(ticket.substr(0, dot));
  auto mac = base64Decode(ticket.substr(dot + 1));
  if (!claims || !mac) return {TicketFault::Malformed, {}};
  std::string expected = signature(*claims, secret);
  // The sizes must match first, because the comparison reads the expected length from both
  // buffers. CRYPTO_memcmp takes the same time wherever the bytes differ.
  if (mac->size() != expected.size() || CRYPTO_memcmp(mac->data(), expected.data(), expected.size()) != 0)
    return {TicketFault::Forged, {}};
  auto parsed = parseClaims(*claims);
  if (!parsed) return {TicketFault::Malformed, {}};
  // The expiry second itself is already too late: a ticket expiring at 900 passes at 899 and fails
  // at 900.
  if (parsed->expiresAt <= nowUnix) return {TicketFault::Expired, {}};
  return {TicketFault::None, std::move(*parsed)};
}

std::optional<std::string> readSecretFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace tarrow
