// E-mail link, recovery by e-mail and nickname change.
#include <nlohmann/json.hpp>

#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

// Starts each test with two registered accounts that have neither e-mail nor cards. The helpers
// return the raw reply for the test to compare: `link` and `rename` get the words "true" or
// "false", `recover` gets "1" or "0", and `buyCard` gets JSON.
class AccountEndpoints : public BackendTest {
 protected:
  void seed() override {
    registerAccount("AAA111", "Ana");
    registerAccount("BBB222", "Bia");
  }
  nlohmann::json buyCard(const std::string& code) {
    auto reply = postMultipart("cartaoNick.php", {{"cod", code}});
    // A sale that is refused for lack of gems also answers 200; the "ok" field tells the two
    // apart. Unknown and suspended accounts get 404, so tests for those post directly instead of
    // calling this.
    EXPECT_EQ(reply.status, 200) << reply.body;
    // Parsing with exceptions off turns a malformed body into a discarded value instead of
    // throwing here.
    return nlohmann::json::parse(reply.body, nullptr, false);
  }
  std::string link(const std::string& code, const std::string& email) {
    return postForm("updateEmail.php", {{"cod", code}, {"email", email}}).body;
  }
  std::string recover(const std::string& code, const std::string& email) {
    return postMultipart("recoveryAcc.php", {{"cod", code}, {"email", email}}).body;
  }
  std::string rename(const std::string& code, const std::string& name) {
    return postForm("tradeNick.php", {{"cod", code}, {"name", name}}).body;
  }
};

TEST_P(AccountEndpoints, OneAddressPerAccountAndOneAccountPerAddress) {
  // The calls build on each other: this link is what the next three are measured against. BBB222
  // is still unlinked after its refusal, which lets its own address succeed further down.
  EXPECT_EQ(link("AAA111", "ana@exemplo.com.br"), "true");
  EXPECT_EQ(link("AAA111", "ana@exemplo.com.br"), "true");      // the same link again
  EXPECT_EQ(link("AAA111", "outra@exemplo.com"), "false");      // already linked to another
  EXPECT_EQ(link("BBB222", "ANA@Exemplo.com.br"), "false");     // taken, whatever the case
  EXPECT_EQ(link("ZZZ999", "zz@exemplo.com"), "false");         // unknown account
  EXPECT_EQ(link("BBB222", "bia@exemplo.com"), "true");
  EXPECT_EQ(account("AAA111").email, "ana@exemplo.com.br");
}

TEST_P(AccountEndpoints, LinkRefusesMalformedAddresses) {
  // Covers an empty value, a missing @, an empty part on either side of it, a domain without a
  // dot, a space, two @ signs, and a dot at the end or start of the domain.
  for (const char* email : {"", "ana", "ana@", "@exemplo.com", "ana@exemplo", "a b@exemplo.com", "a@b@c.com",
                            "ana@exemplo.com.", "ana@.com"})
    EXPECT_EQ(link("AAA111", email), "false") << email;
  // The account began without an address, so this shows that no refused attempt was stored anyway.
  EXPECT_FALSE(account("AAA111").email);
}

TEST_P(AccountEndpoints, LinkKeepsHostileAndNonAsciiAddressesIntact) {
  // A quote, a semicolon and two dashes would end the string and comment out the rest if the
  // address were pasted into SQL text. Recovering with the same address below shows it was stored
  // unchanged.
  EXPECT_EQ(link("AAA111", "o'neil;--@exemplo.com"), "true");
  EXPECT_EQ(link("BBB222", "joão@exemplo.com.br"), "true");
  EXPECT_EQ(recover("AAA111", "o'neil;--@exemplo.com"), "1");
  EXPECT_EQ(recover("BBB222", "joão@exemplo.com.br"), "1");
}

TEST_P(AccountEndpoints, RecoveryMailGoesToTheOutboxWithTheAccountCode) {
  ASSERT_EQ(link("AAA111", "ana@exemplo.com"), "true");
  // Padded and in mixed case on purpose: the mail must still find the account, and the outbox must
  // show the address trimmed and in lower case.
  auto sent = postForm("sendEmail.php", {{"email", " Ana@Exemplo.com "}});
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body.find("<br />"), std::string::npos);
  auto outbox = store().outbox(true);
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0].to, "ana@exemplo.com");
  EXPECT_NE(outbox[0].body.find("AAA111"), std::string::npos);
  EXPECT_FALSE(outbox[0].sentAt);  // no SMTP server configured: it waits for the operator

  // The player types the mailed code: the pair is confirmed.
  EXPECT_EQ(recover("AAA111", "ana@exemplo.com"), "1");
  // Code and address have to belong together: a right code with a foreign address, another
  // account's code and an unknown code each give "0".
  EXPECT_EQ(recover("AAA111", "bia@exemplo.com"), "0");
  EXPECT_EQ(recover("BBB222", "ana@exemplo.com"), "0");
  EXPECT_EQ(recover("ZZZ999", "ana@exemplo.com"), "0");
}

TEST_P(AccountEndpoints, RecoveryForAnUnlinkedAddressLooksTheSameAndSendsNothing) {
  // A well-formed address that no account holds is still answered with 200, so it is the empty
  // outbox that shows nothing was queued. A malformed or absent address gets 400 instead.
  auto sent = postForm("sendEmail.php", {{"email", "ninguem@exemplo.com"}});
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, "1");
  EXPECT_TRUE(store().outbox(false).empty());
  EXPECT_EQ(postForm("sendEmail.php", {{"email", "nao-e-email"}}).status, 400);
  EXPECT_EQ(postForm("sendEmail.php", {}).status, 400);
}

TEST_P(AccountEndpoints, NicknameChangeRules) {
  // The cases run in order on the same accounts, so each accepted name is the current one for
  // those after it. Length counts code points, not bytes: the accepted 16-character name with
  // accents takes 26 bytes in UTF-8.
  const struct {
    const char* code;
    const char* name;
    const char* answer;
  } cases[] = {
      {"AAA111", "", "false"},
      {"AAA111", "   ", "false"},
      {"AAA111", "abcdefghijklmnopq", "false"},  // 17 code points
      {"AAA111", "bia", "false"},                // Bia's, whatever the case
      {"ZZZ999", "Livre", "false"},
      {"AAA111", "ANA", "true"},                 // her own, in another case
      {"AAA111", "Çãoçãoçãoçãoção!", "true"},   // 16 code points
      {"AAA111", "x'); DROP TABLE accounts;--", "false"},  // 27: too long, and nothing dropped
      {"AAA111", "<b>Ana</b>", "false"},         // markup every roster would draw
      {"AAA111", "x');DROP--", "true"},
  };
  // Exactly as many cards as there are "true" rows for this account. With fewer, a valid name
  // would be refused for want of a card; with more, the final count would not be 0.
  giveNicknameCards("AAA111", 3);
  for (const auto& c : cases) EXPECT_EQ(rename(c.code, c.name), c.answer) << c.code << " " << c.name;
  EXPECT_EQ(account("AAA111").name, "x');DROP--");
  EXPECT_EQ(account("AAA111").nicknameCards, 0) << "each change used one card; the refused ones none";
  EXPECT_EQ(account("BBB222").name, "Bia");
}

TEST_P(AccountEndpoints, ARenameIsPaidWithACardTheBackendSoldAndKeeps) {
  // A client that never bought a card, or asks again after using it, cannot rename.
  EXPECT_EQ(rename("AAA111", "Nova"), "false");
  // One gem short of the price, which is 600 - 350 = 250 by the sale below. The refusal must leave
  // both the gems and the card count as they were.
  ASSERT_EQ(store().setBalances("AAA111", {.gems = 249, .reason = "test"}), SetBalancesResult::Set);
  auto refused = buyCard("AAA111");
  EXPECT_EQ(refused["ok"], "nao");
  EXPECT_EQ(refused["cash"], 249);
  EXPECT_EQ(refused["cartaoNick"], 0);

  ASSERT_EQ(store().setBalances("AAA111", {.gems = 600, .reason = "test"}), SetBalancesResult::Set);
  auto sold = buyCard("AAA111");
  EXPECT_EQ(sold["ok"], "sim");
  EXPECT_EQ(sold["cash"], 350) << "the shop's price of the card";
  EXPECT_EQ(sold["cartaoNick"], 1);
  // The card is the account's: a restart's profile load sees it until it is used.
  auto loaded = nlohmann::json::parse(postMultipart("user.php", {{"cod", "AAA111"}}).body);
  EXPECT_EQ(loaded["cartaoNick"], 1);
  EXPECT_EQ(loaded["cash"], 350);

  // Tried while a card is in hand, so the refusal can only come from the name; the card is then
  // still there to pay for the next rename.
  EXPECT_EQ(rename("AAA111", "bia"), "false") << "taken";
  EXPECT_EQ(account("AAA111").nicknameCards, 1) << "a refused change keeps the card";
  EXPECT_EQ(rename("AAA111", "Nova"), "true");
  EXPECT_EQ(rename("AAA111", "Outra"), "false") << "the card is used up";
  EXPECT_EQ(account("AAA111").name, "Nova");
  EXPECT_EQ(account("AAA111").nicknameCards, 0);

  // The limit of three leaves out older rows. Read backwards they tell the story: gems 600 to 350,
  // cards up to 1, then cards 1 to 0 for the rename. The refused renames add no row between them.
  auto rows = *store().ledger("AAA111", 3);  // newest first
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].balance, "nickcards");
  EXPECT_EQ(rows[0].oldValue, 1);
  EXPECT_EQ(rows[0].newValue, 0);
  EXPECT_EQ(rows[1].balance, "nickcards");
  EXPECT_EQ(rows[1].newValue, 1);
  EXPECT_EQ(rows[2].balance, "gems");
  EXPECT_EQ(rows[2].oldValue, 600);
  EXPECT_EQ(rows[2].newValue, 350);
  EXPECT_EQ(rows[2].source, "127.0.0.1");

  EXPECT_EQ(postMultipart("cartaoNick.php", {{"cod", "ZZZ999"}}).status, 404);
  EXPECT_EQ(postMultipart("cartaoNick.php", {}).status, 400);
}

TEST_P(AccountEndpoints, SuspendedAccountCannotRenameOrLink) {
  // The card is given first, so the rename below is not refused merely because there is nothing to
  // pay with.
  giveNicknameCards("AAA111");
  ASSERT_TRUE(store().setSuspended("AAA111", true));
  EXPECT_EQ(postMultipart("cartaoNick.php", {{"cod", "AAA111"}}).status, 404);
  EXPECT_EQ(rename("AAA111", "Nova"), "false");
  EXPECT_EQ(link("AAA111", "ana@exemplo.com"), "false");
}

TEST_P(AccountEndpoints, MissingFieldsAreRefused) {
  // Each endpoint is called once without each of its two fields. An absent field is a 400, unlike
  // an empty e-mail or name, which is answered with "false".
  const std::pair<const char*, Fields> cases[] = {
      {"updateEmail.php", {{"cod", "AAA111"}}}, {"updateEmail.php", {{"email", "a@b.com"}}},
      {"tradeNick.php", {{"cod", "AAA111"}}},   {"tradeNick.php", {{"name", "Nova"}}},
      {"recoveryAcc.php", {{"cod", "AAA111"}}}, {"recoveryAcc.php", {{"email", "a@b.com"}}},
  };
  for (const auto& [file, fields] : cases) EXPECT_EQ(postForm(file, fields).status, 400) << file;
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountEndpoints, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
