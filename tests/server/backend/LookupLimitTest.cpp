// The failed-lookup budget per client address: typos from one address do not lock out the
// accounts already used from it, a trusted proxy's clients each have their own budget, and
// a throttled address can test no new code.
#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

class LookupLimit : public BackendTest {
 protected:
  void seed() override {
    registerAccount("ABC123", "Ana");
    ASSERT_EQ(store().addRewardCodes({"A1B2C3D4E5"}, 7, 10).size(), 1u);
  }
  Answer typo(const httplib::Headers& via = {}) {
    return postMultipart("getCod.php", {{"cod", "N8N8N8N8N8"}, {"name", "Ana"}}, via);
  }
  void spendBudget(const httplib::Headers& via = {}) {
    for (int i = 0; i < static_cast<int>(settings.lookups.burst); ++i) ASSERT_EQ(typo(via).body, "");
    ASSERT_EQ(typo(via).status, 429);
  }
};

TEST_P(LookupLimit, TyposLeaveTheDevicesOwnAccountWorkingAndTestNoNewCode) {
  ASSERT_EQ(store().createAccount("XYZ789", "Secreta"), CreateResult::Created);  // never used from here
  spendBudget();
  EXPECT_NE(postMultipart("user.php", {{"cod", "ABC123"}}).body.find("\"name\":\"Ana\""), std::string::npos);
  EXPECT_EQ(postMultipart("updateUser.php", {{"cod", "ABC123"}, {"money", "900"}}).body, "1");
  EXPECT_EQ(account("ABC123").money, 900);
  EXPECT_EQ(get("rank.php?cod=ABC123").status, 200);

  // A guessing loop that happens to include a real code still finds nothing.
  for (const char* guess : {"AAA000", "XYZ789", "BCD234", "ABC124"}) {
    auto a = postMultipart("user.php", {{"cod", guess}});
    EXPECT_EQ(a.status, 429) << guess;
    EXPECT_EQ(a.body.find("Secreta"), std::string::npos) << guess;
  }
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", "A1B2C3D4E5"}, {"name", "Ana"}}).status, 429)
      << "a valid reward code is not tested either";
  EXPECT_EQ(postMultipart("newUser.php", {{"cod", "NEW111"}, {"name", "Nova"}}).status, 429);

  // A day later the remembered code is forgotten like any other.
  now += settings.lookups.knownCodeSeconds + 1;
  for (int i = 0; i < static_cast<int>(settings.lookups.burst); ++i) typo();
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ABC123"}}).status, 429);
}

TEST_P(LookupLimit, ClientsBehindATrustedProxyHaveTheirOwnBudgets) {
  BackendSettings proxied = settings;
  proxied.trustedProxies = {"127.0.0.1", "10.0.0.9"};
  restart(proxied);
  const httplib::Headers guesser{{"X-Forwarded-For", "203.0.113.5"}};
  const httplib::Headers neighbour{{"X-Forwarded-For", "198.51.100.7"}};
  spendBudget(guesser);
  EXPECT_EQ(typo(neighbour).body, "") << "another client of the proxy still has its budget";
  EXPECT_EQ(postMultipart("user.php", {{"cod", "NEW222"}}, neighbour).status, 200);
  // The client is the address nearest the proxies: what it wrote itself in front is ignored,
  // and a second trusted hop is looked past.
  EXPECT_EQ(typo({{"X-Forwarded-For", "198.51.100.7, 203.0.113.5"}}).status, 429);
  EXPECT_EQ(typo({{"X-Forwarded-For", "203.0.113.5, 10.0.0.9"}}).status, 429);
  EXPECT_EQ(typo({{"X-Forwarded-For", "203.0.113.5,198.51.100.7"}}).body, "");
}

TEST_P(LookupLimit, AnUntrustedPeerCannotChooseItsAddress) {
  spendBudget();  // no trusted proxies: the header means nothing
  EXPECT_EQ(typo({{"X-Forwarded-For", "198.51.100.77"}}).status, 429);
}

INSTANTIATE_TEST_SUITE_P(Stores, LookupLimit, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
