// Bounded sizes, the lookup limit, secrets kept out of the log and internal faults.
#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

class Safety : public BackendTest {};

TEST_P(Safety, OversizeBodiesAndFieldsGetAClear4xxAndTheServerCarriesOn) {
  registerAccount("ABC123", "Jogador");
  EXPECT_EQ(postMultipart("updateUser.php", {{"cod", "ABC123"}, {"skins", std::string(100 * 1024, '1')}}).status,
            413);
  EXPECT_EQ(postForm("tradeNick.php", {{"cod", "ABC123"}, {"name", std::string(9000, 'a')}}).status, 413);
  auto field = postMultipart("updateUser.php", {{"cod", "ABC123"}, {"skins", std::string(5000, '1')}});
  EXPECT_EQ(field.status, 413);
  EXPECT_NE(field.body.find("skins"), std::string::npos);
  EXPECT_EQ(account("ABC123").skins, "_");
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ABC123"}}).status, 200);
}

TEST_P(Safety, MissedCodeLookupsRunOutAndRefillWithTime) {
  registerAccount("ABC123", "Jogador");
  // Hits cost nothing: a player may load the profile as often as it likes.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(postMultipart("user.php", {{"cod", "ABC123"}}).status, 200);
  // Each endpoint that looks a code up spends the same budget on a miss.
  const std::pair<const char*, Fields> misses[] = {
      {"user.php", {{"cod", "ZZZ990"}}},
      {"updateUser.php", {{"cod", "ZZZ991"}}},
      {"recoveryAcc.php", {{"cod", "ZZZ992"}, {"email", "a@b.com"}}},
      {"updateEmail.php", {{"cod", "ZZZ993"}, {"email", "a@b.com"}}},
      {"tradeNick.php", {{"cod", "ZZZ994"}, {"name", "Nova"}}},
      {"getCod.php", {{"cod", "A1A1A1A1A1"}, {"name", "Jogador"}}},
      {"newUser.php", {{"cod", "ABC123"}, {"name", "Outro"}}},
  };
  int spent = 0;
  for (const auto& [file, fields] : misses) {
    EXPECT_NE(postMultipart(file, fields).status, 429) << file;
    ++spent;
  }
  EXPECT_NE(get("rank.php?cod=ZZZ995").status, 429);
  ++spent;
  while (spent < static_cast<int>(settings.lookups.burst)) {
    ASSERT_NE(postMultipart("user.php", {{"cod", "ZZZ999"}}).status, 429);
    ++spent;
  }
  // Out of misses: every code lookup is refused, a real code never used from here included,
  // while the code this address used successfully is still answered.
  ASSERT_EQ(store().createAccount("DEF456", "Alguem"), CreateResult::Created);
  auto refused = postMultipart("user.php", {{"cod", "DEF456"}});
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.retryAfter, std::to_string(static_cast<int>(settings.lookups.refillSeconds)));
  EXPECT_EQ(get("rank.php?cod=DEF456").status, 429);
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ABC123"}}).status, 200);
  EXPECT_EQ(get("version.php").status, 200);  // nothing else is
  now += settings.lookups.refillSeconds;
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ZZZ999"}}).status, 200);  // one more miss allowed
  EXPECT_EQ(postMultipart("user.php", {{"cod", "DEF456"}}).status, 429);
}

TEST_P(Safety, AccountCodesAndRewardCodesNeverReachTheLogInFull) {
  registerAccount("ABC123", "Jogador");
  ASSERT_EQ(store().addRewardCodes({"K5K5K5K5K5"}, 3, 1).size(), 1u);
  postMultipart("getCod.php", {{"cod", "K5K5K5K5K5"}, {"name", "Jogador"}});
  postMultipart("user.php", {{"cod", "QQQ777"}});
  postMultipart("newUser.php", {{"cod", "ABC123"}, {"name", "Outro"}});
  for (int i = 0; i < 12; ++i) postMultipart("user.php", {{"cod", "QQQ777"}});
  database().script("DROP TABLE mail");
  postForm("correio.php", {{"name", "Jogador"}});
  auto lines = server().log().lines();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines)
    for (const char* secret : {"ABC123", "K5K5K5K5K5", "QQQ777"})
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST_P(Safety, InternalFaultsAnswerTheScriptFaultSignal) {
  registerAccount("ABC123", "Jogador");
  database().script("DROP TABLE mail; DROP TABLE account_redemptions; DROP TABLE reward_codes");
  // Endpoints whose client looks for "<br />" in a delivered answer get it with status 200 …
  for (auto [file, fields] : std::vector<std::pair<const char*, Fields>>{
           {"correio.php", {{"name", "Jogador"}}}, {"getCod.php", {{"cod", "A1A1A1A1A1"}, {"name", "Jogador"}}}}) {
    auto a = postMultipart(file, fields);
    EXPECT_EQ(a.status, 200) << file;
    EXPECT_NE(a.body.find("<br />"), std::string::npos) << file;
  }
  database().script("DROP TABLE accounts");
  // … the others with 500, so an upload that was not stored is never taken for a success.
  auto upload = postMultipart("updateUser.php", {{"cod", "ABC123"}, {"money", "5"}});
  EXPECT_EQ(upload.status, 500);
  EXPECT_NE(upload.body.find("<br />"), std::string::npos);
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ABC123"}}).status, 500);
  EXPECT_EQ(get("version.php").status, 200);  // the server lives on
}

TEST_P(Safety, EndpointsAnswerOnlyUnderTheBasePathAndWithTheirMethod) {
  EXPECT_EQ(get("user.php").status, 404);  // a POST endpoint
  EXPECT_EQ(postForm("version.php", {{"x", "1"}}).status, 404);
  EXPECT_EQ(get("../version.php").status, 404);
  EXPECT_EQ(get("nothing.php").status, 404);
}

TEST_P(Safety, BasePathIsConfigurable) {
  BackendSettings moved = settings;
  moved.basePath = "/tarrow/seg/cod/";
  restart(moved);
  EXPECT_EQ(get("version.php").status, 200);
  EXPECT_EQ(server().baseUrl(), "http://127.0.0.1:" + std::to_string(server().port()) + "/tarrow/seg/cod/");

  auto opened = BackendStore::open(database().url(), 1);
  ASSERT_TRUE(opened.store) << opened.error;
  BackendSettings wrongPath = settings;
  wrongPath.basePath = "/api/";
  BackendServer wrong(opened.store, wrongPath);
  EXPECT_FALSE(wrong.start().error.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, Safety, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
