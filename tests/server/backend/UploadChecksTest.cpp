// What the backend refuses to store from a profile upload (balances the game cannot hold or
// pay, older saves), and what the ledger then shows operators.
#include <nlohmann/json.hpp>

#include <sstream>

#include "BackendFixture.h"
#include "server/backend/AdminCli.h"

namespace tarrow::backend::testing {
namespace {

using Json = nlohmann::json;

// These tests send profile uploads for one account and check three things: the answer, what the
// account then holds, and what the ledger records. Most go through updateUser.php with upload()
// and read the ledger back with admin(), which runs the operator commands on the same database.
// Tests that depend on elapsed time open a second BackendStore on that database with a clock they
// move by hand. Order matters within a test, since each upload is judged against what the previous
// accepted one left behind.
class UploadChecks : public BackendTest {
 protected:
  // The tests upload to AAA111 without registering it themselves, so it has to exist before their
  // bodies run.
  void seed() override { registerAccount("AAA111", "Ana"); }
  Answer upload(const Fields& fields, const httplib::Headers& headers = {}) {
    Fields all{{"cod", "AAA111"}};
    all.insert(all.end(), fields.begin(), fields.end());
    return postMultipart("updateUser.php", all, headers);
  }
  // Returns one JSON value per output line. A line that does not parse becomes a discarded value
  // instead of throwing, and an unexpected exit code fails the test but still returns the lines.
  std::vector<Json> admin(std::vector<std::string> args, int expectExit = 0) {
    std::ostringstream out, err;
    EXPECT_EQ(AdminCli(out, err).run(args, database().url()), expectExit) << err.str();
    std::vector<Json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line, nullptr, false));
    return lines;
  }
};

TEST_P(UploadChecks, ValuesTheGameCannotHoldOrPayAreRefusedAndOnlyLedgered) {
  // The baseline for the cases below: the gains they attempt are counted from these balances, so
  // changing one here shifts what each case tests.
  ASSERT_EQ(upload({{"money", "1000"}, {"cash", "50"}, {"cardroom", "2"}, {"level", "2"}}).body, "1");
  const Account before = account("AAA111");
  const std::pair<const char*, const char*> cases[] = {
      {"money", "-2147483648"}, {"cash", "-5"},  {"cardroom", "-3"}, {"trofeus", "-1"}, {"exp", "-1"},
      {"level", "0"},           {"level", "100"}, {"exp", "100"},
      {"money", "19001"},   // 18,001 more in one upload: past the largest single grant
      {"cash", "7050"},     // 7,000 more gems
      {"trofeus", "61"},    // more trophies than a race pays at once
      {"level", "5"},       // three levels at once
      {"cardroom", "102"},  // a hundred cards
  };
  for (auto [name, value] : cases) {
    // A harmless skins change rides along with each bad value, so an upload that was stored in
    // part would show up in the comparison below.
    auto a = upload({{"skins", "_7"}, {name, value}});
    EXPECT_EQ(a.status, 409) << name << "=" << value << ": " << a.body;
    Account now = account("AAA111");
    EXPECT_EQ(std::tie(now.money, now.cash, now.cardRoom, now.trophies, now.exp, now.level, now.skins),
              std::tie(before.money, before.cash, before.cardRoom, before.trophies, before.exp, before.level,
                       before.skins))
        << name << "=" << value << ": nothing of a refused upload is stored";
  }
  // Exactly on the limits: 19,000 - 1,000 is a gain of 18,000 coins, one less than the refused
  // 19,001 asked for, and 60 trophies is one less than the refused 61.
  EXPECT_EQ(upload({{"money", "19000"}, {"cash", "6000"}, {"trofeus", "60"}}).body, "1") << "the largest grants pass";

  // The limit has to leave room for two rows from each of the 13 refused cases, 26 in all, plus
  // those of the accepted uploads.
  auto rows = admin({"ledger", "AAA111", "--limit", "100"});
  size_t refused = 0;
  for (const auto& r : rows)
    if (r.value("refused", false)) {
      ++refused;
      EXPECT_FALSE(r.value("note", "").empty()) << r.dump();
    }
  EXPECT_EQ(refused, 2 * std::size(cases)) << "each refused upload leaves its balance row and its skins row";
  // The coin limit is far above the 19,000 gained, so only the refusals can put the account on
  // this list.
  auto flagged = admin({"gains", "--from", "0", "--to", "99999999999", "--coins", "1000000"});
  ASSERT_EQ(flagged.size(), 1u) << "refused uploads flag the account even under every limit";
  EXPECT_EQ(flagged[0]["code"], "AAA111");
  EXPECT_EQ(flagged[0]["refused"], 2 * std::size(cases));
  EXPECT_EQ(flagged[0]["gains"]["coins"], 19000) << "refused rows add nothing to the gains";
}

TEST_P(UploadChecks, AGainIsJudgedByTheTimeSinceTheLastAcceptedUpload) {
  int64_t t = 1'000'000;
  // The clock captures t by reference, so adding to t moves the store's time without any waiting.
  auto opened = BackendStore::open(database().url(), 1, [&] { return t; });
  ASSERT_TRUE(opened.store) << opened.error;
  BackendStore& s = *opened.store;
  UploadRules rules;
  rules.coins = {1000, 3600};  // 1,000 at once and one coin a second after that
  ASSERT_EQ(s.uploadProfile("AAA111", {.money = 1000}, rules), UploadResult::Updated);
  t += 10;
  EXPECT_EQ(s.uploadProfile("AAA111", {.money = 2011}, rules), UploadResult::Refused) << "1,011 in 10 s";
  // After 10 s the allowance is 1,000 + 10, and 2,010 - 1,000 uses it exactly. It passes only if
  // the refusal just before did not restart the time being counted.
  EXPECT_EQ(s.uploadProfile("AAA111", {.money = 2010}, rules), UploadResult::Updated);
  t += 3600;
  // 6,610 - 2,010 = 4,600, which is the 1,000 allowed at once plus 3,600 for the hour.
  EXPECT_EQ(s.uploadProfile("AAA111", {.money = 6610}, rules), UploadResult::Updated) << "an hour pays 3,600 more";
  EXPECT_EQ(s.uploadProfile("AAA111", {.money = 100}, rules), UploadResult::Updated) << "spending is never judged";
  EXPECT_EQ(s.findAccount("AAA111")->money, 100);
}

TEST_P(UploadChecks, AnOlderSaveThanTheStoredOneIsRefusedAndClientsWithoutOneKeepWorking) {
  ASSERT_EQ(upload({{"money", "300"}, {"saveCount", "7"}}).body, "1");
  auto stale = upload({{"money", "200"}, {"saveCount", "6"}});
  EXPECT_EQ(stale.status, 409) << "the newer snapshot arrived first";
  EXPECT_EQ(account("AAA111").money, 300);
  EXPECT_EQ(upload({{"money", "310"}, {"saveCount", "7"}}).body, "1") << "the same save sent again";
  EXPECT_EQ(upload({{"money", "320"}}).body, "1") << "an older client sends no counter";
  EXPECT_EQ(account("AAA111").money, 320);
  // The upload without a counter changed the money but left the stored counter at 7, so later
  // stale saves can still be recognised.
  EXPECT_EQ(account("AAA111").saveCount, 7);
  EXPECT_EQ(Json::parse(postMultipart("user.php", {{"cod", "AAA111"}}).body)["saveCount"], 7);
  // A negative counter is a malformed request (400), unlike an outdated one, which is a conflict
  // (409).
  EXPECT_EQ(upload({{"saveCount", "-1"}}).status, 400);
  bool staleLedgered = false;
  // 200 was sent only by the stale upload, so a row with that new value could come from nowhere
  // else.
  for (const auto& r : admin({"ledger", "AAA111"})) staleLedgered = staleLedgered || r["new"] == 200;
  EXPECT_FALSE(staleLedgered) << "an out-of-order arrival is no attempt to cheat";
}

TEST_P(UploadChecks, TheLedgerFollowsExperienceItemListsAndRoles) {
  ASSERT_EQ(upload({{"exp", "40"}, {"skins", "_3"}, {"efeito", "_3"}, {"emots", "0_4"}}).body, "1");
  ASSERT_TRUE(store().setRole("AAA111", "betavip"));
  std::map<std::string, std::pair<Json, Json>> changes;
  // Keyed by balance, so a later row would overwrite an earlier one; here each balance changes
  // once. The ledger uses its own names: the form's efeito and emots appear as effects and emotes.
  for (const auto& r : admin({"ledger", "AAA111"})) changes[r["balance"]] = {r["old"], r["new"]};
  EXPECT_EQ(changes["exp"], std::pair(Json(0), Json(40)));
  EXPECT_EQ(changes["skins"], std::pair(Json("_"), Json("_3")));
  EXPECT_EQ(changes["effects"], std::pair(Json("_"), Json("_3")));
  EXPECT_EQ(changes["emotes"], std::pair(Json("_"), Json("0_4")));
  EXPECT_EQ(changes["role"], std::pair(Json(""), Json("betavip")));
  // Uses count because operator[] would insert the missing key. In the checks above that insertion
  // is harmless: a missing row gives a pair of nulls and fails the comparison.
  EXPECT_EQ(changes.count("accessories"), 0u) << "a field that was not sent leaves no row";
}

TEST_P(UploadChecks, TheSourceIsTheClientTheTrustedProxyNames) {
  BackendSettings proxied = settings;
  proxied.trustedProxies = {"127.0.0.1"};
  // The changed settings reach the backend through a restart; the forwarded header is then
  // believed because the request itself comes from a listed address.
  restart(proxied);
  ASSERT_EQ(upload({{"money", "5"}}, {{"X-Forwarded-For", "203.0.113.9"}}).body, "1");
  auto rows = admin({"ledger", "AAA111"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["source"], "203.0.113.9");
}

TEST_P(UploadChecks, GainsByDefaultIncludeTheCurrentSecond) {
  ASSERT_EQ(upload({{"money", "500"}}).body, "1");
  // Neither --from nor --to is given, so this depends on the default range reaching up to the
  // present second.
  auto flagged = admin({"gains", "--coins", "100"});
  ASSERT_EQ(flagged.size(), 1u) << "an upload of this very second";
  EXPECT_EQ(flagged[0]["gains"]["coins"], 500);
}

TEST_P(UploadChecks, AnOperatorSetsBalancesWithTheReasonInTheLedger) {
  ASSERT_EQ(upload({{"money", "900"}, {"cash", "30"}}).body, "1");
  admin({"set-balance", "AAA111", "--coins", "100", "--gems", "0", "--reason", "refund of a duplicated pack"});
  Account a = account("AAA111");
  EXPECT_EQ(a.money, 100);
  EXPECT_EQ(a.cash, 0);
  // Rows come newest first, so a limit of 2 picks the two balances just set and leaves out those
  // of the upload.
  auto rows = admin({"ledger", "AAA111", "--limit", "2"});
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    EXPECT_EQ(r["source"], "admin");
    EXPECT_EQ(r["note"], "refund of a duplicated pack");
  }
  // Exit code 1 is for an account that does not exist, 2 for arguments the command does not
  // accept.
  admin({"set-balance", "ZZZ999", "--coins", "1", "--reason", "x"}, 1);
  admin({"set-balance", "AAA111", "--coins", "1"}, 2);  // no reason
  admin({"set-balance", "AAA111", "--coins", "-1", "--reason", "x"}, 2);
  admin({"set-balance", "AAA111", "--level", "0", "--reason", "x"}, 2);
  admin({"set-balance", "AAA111", "--reason", "nothing to set"}, 2);
  // Two of the rejected commands asked for other coin values, so an unchanged 100 shows they
  // stopped before writing.
  EXPECT_EQ(account("AAA111").money, 100);
}

TEST_P(UploadChecks, LedgerRowsOlderThanTheSettingArePruned) {
  int64_t t = 1'000'000;
  auto opened = BackendStore::open(database().url(), 1, [&] { return t; });
  ASSERT_TRUE(opened.store) << opened.error;
  BackendStore& s = *opened.store;
  ASSERT_EQ(s.uploadProfile("AAA111", {.money = 10}), UploadResult::Updated);
  t += 3600;
  ASSERT_EQ(s.uploadProfile("AAA111", {.money = 20}), UploadResult::Updated);
  t += 100;
  // The clock now stands at 1,003,700, so the cut-off is 1,000,050: the row written at 1,000,000
  // falls before it and the one at 1,003,600 after.
  s.keepLedgerFor(3650);
  auto rows = *s.ledger("AAA111", 10);
  ASSERT_EQ(rows.size(), 1u) << "the row of 3,700 s ago goes, the one of 100 s ago stays";
  EXPECT_EQ(rows[0].newValue, 20);
  s.keepLedgerFor(0);
  EXPECT_EQ(s.ledger("AAA111", 10)->size(), 1u) << "0 keeps every row";
}

TEST_P(UploadChecks, ADatabaseFromBeforeTheChecksGainsTheirColumnsAndKeepsItsRows) {
  ASSERT_EQ(upload({{"money", "40"}}).body, "1");
  // Takes the tables back to their earlier shape with a row already in the ledger; the restart has
  // to add the columns again before the next upload can use them.
  database().script(
      "ALTER TABLE accounts DROP COLUMN save_count; ALTER TABLE ledger DROP COLUMN old_text;"
      " ALTER TABLE ledger DROP COLUMN new_text; ALTER TABLE ledger DROP COLUMN refused;"
      " ALTER TABLE ledger DROP COLUMN note");
  restart(settings);
  EXPECT_EQ(account("AAA111").money, 40);
  EXPECT_EQ(upload({{"money", "50"}, {"skins", "_2"}, {"saveCount", "1"}}).body, "1");
  EXPECT_EQ(account("AAA111").saveCount, 1);
  auto rows = admin({"ledger", "AAA111"});
  // Two new rows, for money and skins, and the old one last; the save counter gets no row of its
  // own.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2]["new"], 40) << "the row from before is still there";
}

TEST_P(UploadChecks, FreeSpinsAndTheLinkGiftAreTheAccountsAndComeBackOnlyAfterTheCooldown) {
  auto take = [&](const std::string& tipo) {
    return Json::parse(postMultipart("brinde.php", {{"cod", "AAA111"}, {"tipo", tipo}}).body, nullptr, false);
  };
  // An empty tipo only asks for the state and uses nothing up, so the loop below still finds all
  // four spins.
  EXPECT_EQ(take(""), Json::parse(R"({"roleta":4,"espera":0,"link":"nao","ok":"nao"})"));
  for (int left = 3; left >= 0; --left) {
    Json spin = take("roleta");
    EXPECT_EQ(spin["ok"], "sim");
    EXPECT_EQ(spin["roleta"], left);
  }
  Json none = take("roleta");
  EXPECT_EQ(none["ok"], "nao") << "a restart or another device asks the same account";
  EXPECT_EQ(none["roleta"], 0);
  // A lower bound rather than an exact wait, because real seconds pass between the spins and this
  // question.
  EXPECT_GT(none["espera"].get<int64_t>(), 1790);
  EXPECT_EQ(take("link")["ok"], "sim");
  EXPECT_EQ(take("link")["ok"], "nao") << "the link gift pays once per account";
  EXPECT_EQ(take("link")["link"], "sim");
  EXPECT_EQ(postMultipart("brinde.php", {{"cod", "ZZZ999"}, {"tipo", "roleta"}}).status, 404);
  EXPECT_EQ(postMultipart("brinde.php", {{"cod", "AAA111"}, {"tipo", "moedas"}}).status, 400);

  int64_t t = 4'000'000'000;  // long after the last spin
  // Opened on the same database, so this store sees the four spins used above and only the clock
  // differs.
  auto opened = BackendStore::open(database().url(), 1, [&] { return t; });
  ASSERT_TRUE(opened.store) << opened.error;
  FreeSpinRules rules;
  auto after = opened.store->takeFreeReward("AAA111", FreeReward::Spin, rules);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->granted) << "the allowance is full again after the cool-down";
  EXPECT_EQ(after->spinsLeft, rules.spins - 1);
}

// TEST_P bodies run only through an instantiation; this one runs each of them against SQLite and
// against Postgres.
INSTANTIATE_TEST_SUITE_P(Stores, UploadChecks, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
