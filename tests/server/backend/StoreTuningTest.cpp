// How the store sets up its databases: SQLite's durability mode, the planner's statistics, and
// integers read back whole.
#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

TEST(StoreTuning, SqliteDurabilityIsASettingWithFullByDefault) {
  TestDatabase db(StoreKind::Sqlite);
  // SQLite reports the mode as a number: 1 is NORMAL, 2 is FULL and 3 is EXTRA. The setting
  // belongs to a connection, so each mode gets a newly opened one.
  const std::pair<const char*, const char*> modes[] = {{"FULL", "2"}, {"NORMAL", "1"}, {"EXTRA", "3"}};
  for (auto [mode, level] : modes) {
    auto opened = openDatabase(db.url(), DatabaseOptions{mode});
    ASSERT_TRUE(opened.database) << opened.error;
    EXPECT_EQ(opened.database->query("PRAGMA synchronous")[0][0], level) << mode;
  }
  auto plain = openDatabase(db.url());
  ASSERT_TRUE(plain.database);
  EXPECT_EQ(plain.database->query("PRAGMA synchronous")[0][0], "2");
  // A mode outside the known words must stop the store from opening, with an error that names the
  // setting.
  auto wrong = BackendStore::open(db.url(), 1, {}, DatabaseOptions{"normal; DROP TABLE accounts"});
  EXPECT_FALSE(wrong.store);
  EXPECT_NE(wrong.error.find("synchronous"), std::string::npos);
}

TEST(StoreTuning, StatisticsAreGatheredWhenTheStoreOpens) {
  TestDatabase db(StoreKind::Sqlite);
  {
    // The block closes the first store, so the second opening finds all 50 accounts in place.
    auto first = BackendStore::open(db.url(), 1);
    ASSERT_TRUE(first.store) << first.error;
    for (int i = 0; i < 50; ++i) first.store->createAccount("STA" + std::to_string(100 + i), "Jogador" + std::to_string(i));
  }
  auto reopened = BackendStore::open(db.url(), 1);
  ASSERT_TRUE(reopened.store) << reopened.error;
  auto check = openDatabase(db.url());
  // A stat entry begins with the number of rows in the index, hence "50 " with its space, which
  // rules out 500.
  auto stats = check.database->query("SELECT stat FROM sqlite_stat1 WHERE idx = 'accounts_ranking'");
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0][0]->substr(0, 3), "50 ");  // rows counted at the second start
}

TEST(StoreTuning, IntegersComeBackWholeFromEitherDatabase) {
  for (auto kind : {StoreKind::Sqlite, StoreKind::Postgres}) {
    TestDatabase db(kind);
    // An empty address means this kind of database is not available here, so it is passed over.
    if (db.url().empty()) continue;
    auto opened = openDatabase(db.url());
    ASSERT_TRUE(opened.database) << opened.error;
    // The lowest value is written as a subtraction because its digits alone do not fit a signed
    // 64-bit literal. Both extremes would lose digits if they passed through a double.
    auto rows = opened.database->query("SELECT ?, ?, ?", {int64_t{-9223372036854775807LL - 1}, int64_t{0},
                                                          int64_t{9223372036854775807LL}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "-9223372036854775808");
    EXPECT_EQ(rows[0][1], "0");
    EXPECT_EQ(rows[0][2], "9223372036854775807");
  }
}

}  // namespace
}  // namespace tarrow::backend::testing
