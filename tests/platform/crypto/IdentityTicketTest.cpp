/*
 * Issues a ticket from a set of claims, then checks it with the right secret, a wrong one, a later
 * time and damaged text.
 */
#include <gtest/gtest.h>

#include "platform/crypto/IdentityTicket.h"

namespace tarrow {
namespace {

TEST(IdentityTicket, RoundTripsAnyNicknameAndRefusesEveryAlteration) {
  IdentityClaims claims{42, "a|b\nc ção", "adm", "sim", 2000};
  std::string t = issueTicket(claims, "secret");
  TicketCheck ok = checkTicket(t, "secret", 1999);
  ASSERT_EQ(ok.fault, TicketFault::None);
  EXPECT_EQ(ok.claims, claims);

  // The expiry second itself is already too late: 1999 passes, 2000 does not.
  EXPECT_EQ(checkTicket(t, "secret", 2000).fault, TicketFault::Expired);
  EXPECT_EQ(checkTicket(t, "secreT", 1).fault, TicketFault::Forged);
  EXPECT_EQ(checkTicket("", "secret", 1).fault, TicketFault::Missing);
  // Starts after the three-character prefix. Swapping between A and B guarantees a real change at
  // each position.
  for (size_t i = 3; i < t.size(); ++i) {
    std::string bent = t;
    bent[i] = bent[i] == 'A' ? 'B' : 'A';
    EXPECT_NE(checkTicket(bent, "secret", 1).fault, TicketFault::None) << "byte " << i;
  }
  const std::string bad[] = {"t1.", "t1.AAAA", "t2.AAAA.AAAA", "t1.AAAA.AAAA", "t1." + std::string(2000, 'A') + ".AAAA"};
  for (const auto& b : bad)
    EXPECT_NE(checkTicket(b, "secret", 1).fault, TicketFault::None) << b;
}

}  // namespace
}  // namespace tarrow
