// ticket.php: the room service's identity ticket for a logged-in account.
#include <ctime>

#include "BackendFixture.h"
#include "platform/crypto/IdentityTicket.h"

namespace tarrow::backend::testing {
namespace {

// Requests tickets from ticket.php and checks them with checkTicket and the same secret, as the
// receiver of a ticket would. The tests cover a good ticket with its claims and expiry, the
// accounts that get none, and a backend that has no secret.
constexpr const char* kSecret = "backend-test-secret";

class IdentityTicketEndpoint : public BackendTest {
 protected:
  // Set in the constructor, which gtest runs before SetUp, so the secret is in place before any
  // set-up code reads the settings.
  IdentityTicketEndpoint() { settings.ticketSecret = kSecret; }
  void seed() override { registerAccount("AAA111", "Ana"); }
  Answer ticket(const std::string& code) { return postMultipart("ticket.php", {{"cod", code}}); }
};

TEST_P(IdentityTicketEndpoint, ALoggedInAccountGetsASignedShortLivedTicketOfItsOwn) {
  // Written straight into the table, so the claims below match only if the ticket is built from
  // the stored account.
  database().script("UPDATE accounts SET status = 'gm', verified = 'sim' WHERE code = 'AAA111'");
  Answer a = ticket("AAA111");
  ASSERT_EQ(a.status, 200) << a.body;
  // Read after the answer, so it is never earlier than the moment of issue. One second past the
  // full lifetime from here is therefore expired even if the clock ticked in between.
  int64_t now = std::time(nullptr);
  TicketCheck check = checkTicket(a.body, kSecret, now);
  ASSERT_EQ(check.fault, TicketFault::None);
  EXPECT_EQ(check.claims.accountId, account("AAA111").id);
  EXPECT_EQ(check.claims.nickname, "Ana");
  EXPECT_EQ(check.claims.status, "gm");
  EXPECT_EQ(check.claims.verified, "sim");
  EXPECT_EQ(checkTicket(a.body, kSecret, now + settings.ticketLifetimeSeconds + 1).fault, TicketFault::Expired);
  EXPECT_EQ(checkTicket(a.body, "other", now).fault, TicketFault::Forged);
}

TEST_P(IdentityTicketEndpoint, UnknownSuspendedOrMissingAccountsGetNone) {
  EXPECT_EQ(ticket("ZZZ999").status, 404);
  EXPECT_EQ(postMultipart("ticket.php", {}).status, 400);
  // Suspended only now: the account still exists, so its 403 is distinct from the 404 for an
  // unknown code.
  ASSERT_TRUE(store().setSuspended("AAA111", true));
  EXPECT_EQ(ticket("AAA111").status, 403);
}

TEST_P(IdentityTicketEndpoint, ABackendWithoutASecretIssuesNoTickets) {
  // The fixture's constructor has already set a secret, so a copy without it needs a restart to
  // take effect.
  BackendSettings open = settings;
  open.ticketSecret.clear();
  restart(open);
  Answer a = ticket("AAA111");
  EXPECT_EQ(a.status, 503);
  EXPECT_EQ(a.body.find("t1."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, IdentityTicketEndpoint, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
