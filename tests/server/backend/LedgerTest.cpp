// The currency ledger: rows written with accepted uploads, and the two admin commands.
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

#include "BackendFixture.h"
#include "server/backend/AdminCli.h"

namespace tarrow::backend::testing {
namespace {

using Json = nlohmann::json;

// Uploads go through HTTP while the admin commands run in this process on the same database, so
// the tests read back what the server really stored.
class LedgerTest : public BackendTest {
 protected:
  void seed() override {
    registerAccount("AAA111", "Ana");
    registerAccount("BBB222", "Bia");
  }
  Answer upload(const std::string& code, const Fields& fields) {
    Fields all{{"cod", code}};
    all.insert(all.end(), fields.begin(), fields.end());
    return postMultipart("updateUser.php", all);
  }
  struct Run {
    int exit;
    std::vector<Json> lines;
    std::string err;
  };
  Run admin(std::vector<std::string> args) {
    std::ostringstream out, err;
    int exit = AdminCli(out, err).run(args, database().url());
    std::vector<Json> lines;
    std::istringstream in(out.str());
    // Parsing with exceptions off turns a line that is not JSON into a discarded value, so the
    // test fails on its comparison instead of throwing here.
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line, nullptr, false));
    return {exit, lines, err.str()};
  }
};

TEST_P(LedgerTest, AnAcceptedUploadLeavesOneRowPerChangedBalance) {
  ASSERT_EQ(upload("AAA111", {{"money", "250"}, {"cash", "0"}, {"trofeus", "5"}, {"exp", "3"}, {"level", "1"},
                              {"skins", "_3"}})
                .body,
            "1");
  ASSERT_EQ(upload("AAA111", {{"money", "9000"}, {"cardroom", "2"}}).body, "1");
  EXPECT_EQ(account("AAA111").money, 9000);

  auto run = admin({"ledger", "AAA111"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // Four rows from the first upload (coins, trophies, exp, skins) and two from the second (coins,
  // cards). Gems 0 and level 1 equal the starting values.
  ASSERT_EQ(run.lines.size(), 6u) << "unchanged gems and level and fields not sent leave no row";
  auto row = [&](size_t i) { return std::tuple(run.lines[i]["balance"], run.lines[i]["old"], run.lines[i]["new"]); };
  EXPECT_EQ(row(0), std::tuple(Json("cards"), Json(0), Json(2))) << "newest first";
  EXPECT_EQ(row(1), std::tuple(Json("coins"), Json(250), Json(9000)));
  EXPECT_EQ(row(2), std::tuple(Json("skins"), Json("_"), Json("_3")));
  EXPECT_EQ(row(3), std::tuple(Json("exp"), Json(0), Json(3)));
  EXPECT_EQ(row(4), std::tuple(Json("trophies"), Json(0), Json(5)));
  EXPECT_EQ(row(5), std::tuple(Json("coins"), Json(0), Json(250)));
  EXPECT_EQ(run.lines[0]["source"], "127.0.0.1");
  EXPECT_GT(run.lines[0]["at"].get<int64_t>(), 0);
  EXPECT_EQ(admin({"ledger", "AAA111", "--limit", "1"}).lines.size(), 1u);
  EXPECT_TRUE(admin({"ledger", "BBB222"}).lines.empty());
}

TEST_P(LedgerTest, ConcurrentUploadsOfOneAccountChainTheirRows) {
  constexpr int kUploads = 48;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Thread t sends 1000 + t, 1008 + t and so on, six uploads each. All 48 amounts differ, so
      // every upload changes the balance and must leave a row.
      for (int i = t; i < kUploads; i += 8) store().uploadProfile("AAA111", {.money = 1000 + i});
    });
  for (auto& t : threads) t.join();
  auto rows = *store().ledger("AAA111", 1000);
  ASSERT_EQ(rows.size(), size_t{kUploads});
  // Newest first: each row starts where the one before it (in time) ended.
  EXPECT_EQ(rows.back().oldValue, 0);
  // Two uploads that both read the same old balance would write rows with equal oldValue and break
  // the chain; the final balance alone would not show it.
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    EXPECT_EQ(rows[i].oldValue, rows[i + 1].newValue) << "row " << i;
  EXPECT_EQ(rows.front().newValue, account("AAA111").money);
}

TEST_P(LedgerTest, RefusedUploadsLeaveNoRow) {
  ASSERT_EQ(admin({"suspend", "BBB222"}).exit, 0);
  EXPECT_EQ(upload("BBB222", {{"money", "500"}}).status, 403);
  // The account is still suspended, yet the answer is 400: the malformed level is noticed before
  // the suspension counts.
  EXPECT_EQ(upload("BBB222", {{"money", "500"}, {"level", "x"}}).status, 400);
  EXPECT_TRUE(admin({"ledger", "BBB222"}).lines.empty());
}

TEST_P(LedgerTest, GainsOverALimitNameTheAccountAndTheBalance) {
  upload("AAA111", {{"money", "3000"}});
  upload("AAA111", {{"money", "1000"}});  // spending does not offset a gain
  upload("AAA111", {{"money", "2500"}, {"cash", "10"}});
  upload("BBB222", {{"money", "400"}, {"cash", "900"}});

  // AAA111 goes 0 to 3000, down to 1000, then up to 2500: gains of 3000 + 1500 = 4500, over the
  // limit, though the net change is only 2500. BBB222 gained 400 coins and is not listed.
  auto run = admin({"gains", "--from", "0", "--to", "99999999999", "--coins", "4000"});
  ASSERT_EQ(run.exit, 0) << run.err;
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0]["code"], "AAA111");
  // Gems appear among the gains although no limit was given for them; only "over" is restricted to
  // limits exceeded.
  EXPECT_EQ(run.lines[0]["gains"], Json::parse(R"({"coins":4500,"gems":10})"));
  EXPECT_EQ(run.lines[0]["over"], Json::parse(R"(["coins"])"));

  run = admin({"gains", "--from", "0", "--to", "99999999999", "--coins", "4000", "--gems", "500"});
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[1]["over"], Json::parse(R"(["gems"])"));
  // Any gain exceeds a limit of 0, so only the period can leave this list empty.
  EXPECT_TRUE(admin({"gains", "--from", "0", "--to", "1", "--coins", "0"}).lines.empty()) << "outside the period";
}

TEST_P(LedgerTest, CommandErrors) {
  // Exit code 1 means a well-formed command found no such account; 2 means the arguments
  // themselves were refused.
  EXPECT_EQ(admin({"ledger", "ZZZ999"}).exit, 1);
  EXPECT_EQ(admin({"ledger", "AAA111", "--limit", "0"}).exit, 2);
  EXPECT_EQ(admin({"gains"}).exit, 2) << "no limit given";
  EXPECT_EQ(admin({"gains", "--coins", "-1"}).exit, 2);
  EXPECT_EQ(admin({"gains", "--coins", "1", "--from", "10", "--to", "5"}).exit, 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, LedgerTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
