// Reward codes redeemed through getCod.php: a prize number, once per player, within the uses.
#include <algorithm>
#include <set>
#include <thread>

#include "BackendFixture.h"
#include "server/backend/SecureCodes.h"

namespace tarrow::backend::testing {
namespace {

// Codes are put straight into the store with a prize number and a count of uses, then redeemed
// over HTTP as a player would. The body carries the result: the prize number, or nothing when the
// redemption is refused.
class RewardCodes : public BackendTest {
 protected:
  void seed() override {
    registerAccount("AAA111", "Ana");
    registerAccount("BBB222", "Bia");
    registerAccount("CCC333", "Caio");
  }
  // Sends no "conta" field, so the player is identified by nickname alone, as in an older client's
  // request.
  Answer redeem(const std::string& code, const std::string& name) {
    return postMultipart("getCod.php", {{"cod", code}, {"name", name}});
  }
};

TEST_P(RewardCodes, EachPlayerRedeemsOnceWithinTheUses) {
  ASSERT_EQ(store().addRewardCodes({"A1B2C3D4E5"}, 7, 2).size(), 1u);
  EXPECT_EQ(redeem("A1B2C3D4E5", "Ana").body, "7");
  // The refused repeat must not spend a use. Of the two uses Ana takes one and Bia the other; had
  // this line counted, Bia would get an empty answer.
  EXPECT_EQ(redeem("A1B2C3D4E5", "Ana").body, "");  // once per player
  EXPECT_EQ(redeem("a1b2c3d4e5", "Bia").body, "7");  // typed in lower case
  EXPECT_EQ(redeem("A1B2C3D4E5", "Caio").body, "");  // both uses spent
}

TEST_P(RewardCodes, InvalidRedemptionsAnswerAnEmptyBody) {
  ASSERT_EQ(store().addRewardCodes({"N8N8N8N8N8", "A0A0A0A0A0"}, 13, 5).size(), 2u);
  ASSERT_TRUE(store().setSuspended("CCC333", true));
  const std::pair<const char*, const char*> cases[] = {
      {"B1B1B1B1B1", "Ana"},                   // unknown code
      {"N8N8N8N8N8", "Ninguém"},               // no such player
      {"N8N8N8N8N8", "Caio"},                  // suspended player
      {"N8N8N8N8N8' OR '1'='1", "Ana"},        // hostile code
      {"N8N8N8N8N8", "Ana' OR '1'='1"},        // hostile name
      {"", "Ana"},
  };
  // A refusal is still status 200, so the empty body is all that tells the client.
  for (auto [code, name] : cases) {
    auto a = redeem(code, name);
    EXPECT_EQ(a.status, 200) << code << " " << name;
    EXPECT_EQ(a.body, "") << code << " " << name;
  }
  EXPECT_EQ(redeem("N8N8N8N8N8", "Ana").body, "13");  // still there for a real player
  EXPECT_EQ(redeem("A0A0A0A0A0", "Bia").body, "13");
  // Leaving the code field out is a malformed request and gets 400, unlike the empty code above,
  // which is merely a code that does not exist.
  EXPECT_EQ(postMultipart("getCod.php", {{"name", "Ana"}}).status, 400);
}

TEST_P(RewardCodes, TheLastUseGoesToOnePlayerWhenManyRace) {
  BackendSettings wide = settings;
  // One server thread per player, so that the redemptions can really overlap.
  wide.threads = 8;
  restart(wide);
  const int players = 8;
  for (int i = 0; i < players; ++i) registerAccount("RAC00" + std::to_string(i), "Corredor" + std::to_string(i));
  ASSERT_EQ(store().addRewardCodes({"C3C3C3C3C3"}, 4, 1).size(), 1u);
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<std::string> answers(players);
  std::vector<std::thread> threads;
  for (int i = 0; i < players; ++i)
    threads.emplace_back([&, i] {
      // A client per thread gives each request its own connection, so they do not queue behind one
      // another.
      httplib::Client client("127.0.0.1", server().port());
      auto r = client.Post(settings.basePath + "getCod.php",
                           httplib::MultipartFormDataItems{{"cod", "C3C3C3C3C3", "", ""},
                                                           {"name", "Corredor" + std::to_string(i), "", ""}});
      // A failed transfer gets a text that neither count below matches. One "4" and seven empty
      // answers therefore account for all eight requests.
      answers[i] = r ? r->body : "transfer failed";
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::count(answers.begin(), answers.end(), "4"), 1);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), ""), players - 1);
}

TEST_P(RewardCodes, WithTheCallersAccountCodeARedemptionIsThatAccountsOnly) {
  ASSERT_EQ(store().addRewardCodes({"D4D4D4D4D4"}, 13, 10).size(), 1u);
  // Adds the caller's account code as "conta"; the nickname must then belong to that account.
  auto as = [&](const std::string& account, const std::string& name) {
    return postMultipart("getCod.php", {{"cod", "D4D4D4D4D4"}, {"name", name}, {"conta", account}}).body;
  };
  EXPECT_EQ(as("AAA111", "Ana"), "13");
  // One device spending the code again under names from the public ranking.
  EXPECT_EQ(as("AAA111", "Bia"), "") << "a nickname that is not the caller's";
  EXPECT_EQ(as("AAA111", "Caio"), "");
  EXPECT_EQ(as("AAA111", "ana"), "") << "once per account, whatever the case typed";
  EXPECT_EQ(as("ZZZ999", "Bia"), "") << "an unknown account";
  EXPECT_EQ(as("BBB222", "Bia"), "13") << "the other players keep their own redemption";
  // Bia redeemed with "conta" just above, and the request without it still counts as the same
  // account. Caio, refused earlier under Ana's account, has lost nothing and gets the prize next.
  EXPECT_EQ(redeem("D4D4D4D4D4", "Bia").body, "") << "an older client's request is still per account";
  EXPECT_EQ(redeem("D4D4D4D4D4", "Caio").body, "13");
}

TEST_P(RewardCodes, TheVipPrizesGrantTheRoleOnTheBackend) {
  // Gives Caio a staff role first, so that prize 2 meets a role it must not replace. He still
  // receives the prize number.
  ASSERT_TRUE(store().setRole("CCC333", "gm"));
  ASSERT_EQ(store().addRewardCodes({"E5E5E5E5E5"}, 1, 3).size(), 1u);
  ASSERT_EQ(store().addRewardCodes({"F6F6F6F6F6"}, 2, 3).size(), 1u);
  ASSERT_EQ(store().addRewardCodes({"G7G7G7G7G7"}, 4, 3).size(), 1u);
  EXPECT_EQ(redeem("E5E5E5E5E5", "Ana").body, "1");
  EXPECT_EQ(redeem("F6F6F6F6F6", "Bia").body, "2");
  EXPECT_EQ(redeem("F6F6F6F6F6", "Caio").body, "2");
  EXPECT_EQ(account("AAA111").status, "vip") << "the role outlives the next reload";
  EXPECT_EQ(account("BBB222").status, "vip");
  EXPECT_EQ(account("CCC333").status, "gm") << "staff are never demoted by a prize";
  ASSERT_EQ(postMultipart("updateUser.php", {{"cod", "AAA111"}, {"status", "_"}}).status, 200);
  EXPECT_EQ(account("AAA111").status, "vip") << "the uploaded role is still ignored";
  registerAccount("DDD444", "Duda");
  EXPECT_EQ(redeem("G7G7G7G7G7", "Duda").body, "4");
  EXPECT_EQ(account("DDD444").status, "") << "other prizes leave the role";
  // The grant is entered in the ledger as a change of text from empty to "vip", and the ignored
  // status upload has put no entry ahead of it.
  auto rows = *store().ledger("AAA111", 10);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().balance, "role");
  EXPECT_EQ(rows.front().oldText, "");
  EXPECT_EQ(rows.front().newText, "vip");
  EXPECT_EQ(rows.front().source, "reward code");
}

INSTANTIATE_TEST_SUITE_P(Stores, RewardCodes, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

TEST(SecureCodes, RewardCodesAlternateLettersAToNAndDigitsZeroToEight) {
  std::set<char> letters, digits;
  std::set<std::string> seen;
  // Each code has five letters and five digits, so 2000 codes give 10000 draws of each kind,
  // enough for all 14 letters and 9 digits to appear. There are 126 to the fifth power, about 32
  // billion, possible codes, so a repeat among 2000 is very unlikely if they are drawn evenly.
  for (int i = 0; i < 2000; ++i) {
    std::string code = SecureCodes::rewardCode();
    ASSERT_TRUE(SecureCodes::isRewardCode(code)) << code;
    seen.insert(code);
    for (size_t k = 0; k < code.size(); ++k) (k % 2 == 0 ? letters : digits).insert(code[k]);
  }
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(letters.size(), 14u);  // every letter of A..N turns up, and nothing else
  EXPECT_EQ(digits.size(), 9u);
  // One character short, one too many, a letter past N, a digit past 8, the order swapped, and
  // lower case. The check itself does not fold case, although getCod.php accepts a code typed in
  // lower case.
  for (const char* bad : {"A1B2C3D4E", "A1B2C3D4E55", "O1B2C3D4E5", "A9B2C3D4E5", "1AB2C3D4E5", "a1b2c3d4e5"})
    EXPECT_FALSE(SecureCodes::isRewardCode(bad)) << bad;
}

}  // namespace
}  // namespace tarrow::backend::testing
