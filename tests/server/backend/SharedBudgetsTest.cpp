// Two backend processes on one database and one Redis: a guesser who spreads lookups over
// both meets one budget, and a write through one is in the other's next ranking. Skipped
// without TARROW_TEST_REDIS (scripts/test.sh starts a private Redis and sets it).
#include <hiredis/hiredis.h>

#include <cstdlib>

#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

/// The test Redis with a database of this test's own (tests run side by side), or empty.
std::string redisUrl() {
  const char* url = std::getenv("TARROW_TEST_REDIS");
  if (!url || !*url) return "";
  std::string base = url;
  base = base.substr(0, base.rfind('/'));
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  int db = (test.find("Guesser") != std::string::npos ? 1 : 3) + (test.find("Postgres") != std::string::npos ? 1 : 0);
  return base + "/" + std::to_string(db);
}

/// Empties this test's database, so budgets left by an earlier run do not count here.
void flushRedis(const std::string& url) {
  auto colon = url.rfind(':');
  auto slash = url.find('/', colon);
  redisContext* c = redisConnect("127.0.0.1", std::stoi(url.substr(colon + 1, slash - colon - 1)));
  ASSERT_TRUE(c && !c->err);
  freeReplyObject(redisCommand(c, "SELECT %s", url.substr(slash + 1).c_str()));
  freeReplyObject(redisCommand(c, "FLUSHDB"));
  redisFree(c);
}

class SharedBudgetsTest : public BackendTest {
 protected:
  SharedBudgetsTest() {
    settings.lookups.burst = 3;
    settings.lookups.refillSeconds = 3600;
    settings.rankingCacheSeconds = 3600;  // only a write may refresh the ranking here
  }
  void SetUp() override {
    settings.redisUrl = redisUrl();
    if (settings.redisUrl.empty()) GTEST_SKIP() << "TARROW_TEST_REDIS is not set";
    flushRedis(settings.redisUrl);
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto opened = BackendStore::open(database().url(), 4);
    ASSERT_TRUE(opened.store) << opened.error;
    other_ = std::make_unique<BackendServer>(opened.store, settings, [this] { return now; });
    auto started = other_->start("127.0.0.1", 0);
    ASSERT_TRUE(started.error.empty()) << started.error;
    otherClient_ = std::make_unique<httplib::Client>("127.0.0.1", started.port);
  }
  void TearDown() override {
    otherClient_.reset();
    other_.reset();
    BackendTest::TearDown();
  }
  int otherStatus(const std::string& file, const Fields& fields) {
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
    auto r = otherClient_->Post(settings.basePath + file, items);
    return r ? r->status : 0;
  }
  std::string otherRanking() {
    auto r = otherClient_->Get(settings.basePath + "getRank.php");
    return r ? r->body : "";
  }

  std::unique_ptr<BackendServer> other_;
  std::unique_ptr<httplib::Client> otherClient_;
};

TEST_P(SharedBudgetsTest, AGuesserSpreadOverTwoProcessesMeetsOneBudget) {
  registerAccount("AAA111", "Ana");
  for (const char* code : {"ZZZ001", "ZZZ002"}) EXPECT_EQ(postMultipart("user.php", {{"cod", code}}).status, 200);
  EXPECT_EQ(otherStatus("user.php", {{"cod", "ZZZ003"}}), 200) << "the third miss, on the other process";
  EXPECT_EQ(otherStatus("user.php", {{"cod", "ZZZ004"}}), 429);
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ZZZ005"}}).status, 429) << "the budget is spent on both";
  EXPECT_EQ(otherStatus("user.php", {{"cod", "AAA111"}}), 200) << "a code used lately from this address, on either process, is still answered";
}

TEST_P(SharedBudgetsTest, AWriteThroughOneProcessIsInTheOthersNextRanking) {
  registerAccount("AAA111", "Ana");
  registerAccount("BBB222", "Bia");
  std::string before = otherRanking();  // cached on the other process for an hour
  ASSERT_NE(before.find("Ana"), std::string::npos);
  ASSERT_EQ(postMultipart("updateUser.php", {{"cod", "BBB222"}, {"trofeus", "40"}}).status, 200);
  std::string after = otherRanking();
  EXPECT_NE(after, before);
  EXPECT_LT(after.find("Bia"), after.find("Ana")) << after;
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedBudgetsTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
