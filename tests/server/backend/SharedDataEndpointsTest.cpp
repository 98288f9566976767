// Version row, ranking, own position and mailbox: shared data and the shapes the client cuts.
#include <nlohmann/json.hpp>

#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

using Json = nlohmann::json;

// Keeps empty pieces: n separators give n + 1 pieces, and an empty text gives one empty piece. The
// index-based reads below depend on that.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> pieces{""};
  for (char c : text) {
    if (c == at) pieces.emplace_back();
    else pieces.back() += c;
  }
  return pieces;
}

/// Reads the ranking the way the client does: cut at "{", skip pieces holding "[", put "{"
/// back and drop the last character.
std::vector<Json> clientRows(const std::string& answer) {
  std::vector<Json> rows;
  auto pieces = split(answer, '{');
  // Piece 0 is what stands before the first "{", the opening bracket of the array, and holds no
  // row.
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i].empty() || pieces[i].find('[') != std::string::npos) {
      // A null keeps the place of a row the client would skip, so a lost row shows up in the
      // checks instead of silently shortening the list.
      rows.push_back(nullptr);
      continue;
    }
    // [{"a":1},{"a":2}] is cut into "[", "a":1}, and "a":2}] so the last character is the comma or
    // the closing bracket, and without it the piece is a complete object again.
    rows.push_back(Json::parse("{" + pieces[i].substr(0, pieces[i].size() - 1), nullptr, false));
  }
  return rows;
}

// Covers the answers that aren't one player's profile: version row, ranking, position and mailbox.
// Several are taken apart by cutting text at fixed characters, as the client does, so the exact
// layout matters and not only the data. Accounts get their trophies through a normal upload, and
// the order of registration decides ties.
class SharedDataEndpoints : public BackendTest {
 protected:
  void withTrophies(const std::string& code, const std::string& name, int trophies) {
    registerAccount(code, name);
    ASSERT_EQ(postMultipart("updateUser.php", {{"cod", code}, {"trofeus", std::to_string(trophies)}}).status, 200);
  }
};

TEST_P(SharedDataEndpoints, VersionRowDefaultsAndOperatorValues) {
  EXPECT_EQ(Json::parse(get("version.php").body),
            Json::parse(R"({"version":"1.0","maxPlayers":"1000","msg":"","demoVersion":""})"));
  // The values stand for version, player limit, message and demo version in that order, and the
  // limit is text as well. The next request must already show them.
  store().setVersion({"1.2", "300", "manutenção", "1.2-demo"});
  EXPECT_EQ(Json::parse(get("version.php").body),
            Json::parse(R"({"version":"1.2","maxPlayers":"300","msg":"manutenção","demoVersion":"1.2-demo"})"));
}

TEST_P(SharedDataEndpoints, RankingIsBestFirstOfActiveAccountsInTheClientsShape) {
  withTrophies("AAA111", "Ana", 9);
  withTrophies("BBB222", "Bia", 30);
  withTrophies("CCC333", "Caio", 9);   // ties go to the older account
  withTrophies("DDD444", "Duda", 50);
  ASSERT_TRUE(store().setSuspended("DDD444", true));
  auto rows = clientRows(get("getRank.php").body);
  // Duda has the most trophies but is suspended, so three of the four accounts remain.
  ASSERT_EQ(rows.size(), 3u);
  // Trophies are strings here, unlike in the profile, where they are integers.
  EXPECT_EQ(rows[0], Json::parse(R"({"name":"Bia","trofeus":"30","selected_Avatar":"1"})"));
  EXPECT_EQ(rows[1]["name"], "Ana");
  EXPECT_EQ(rows[2]["name"], "Caio");
  EXPECT_TRUE(Json::parse(get("getRank.php").body).is_array());
}

TEST_P(SharedDataEndpoints, TheKeptRankingFollowsEveryWriteAndAgesOutForOtherWriters) {
  withTrophies("AAA111", "Ana", 9);
  // This first request makes the server keep an answer; without it the checks below would not show
  // that a write replaces a kept one.
  ASSERT_EQ(clientRows(get("getRank.php").body)[0]["name"], "Ana");
  // Writes of this server show at once, whichever path they take.
  withTrophies("BBB222", "Bia", 30);
  EXPECT_EQ(clientRows(get("getRank.php").body)[0]["name"], "Bia");
  // Suspends directly in the store, not through an endpoint, and the kept ranking must still be
  // replaced.
  ASSERT_TRUE(store().setSuspended("BBB222", true));
  EXPECT_EQ(clientRows(get("getRank.php").body)[0]["name"], "Ana");
  // Another process writing the database is seen once the kept answer is old enough.
  database().script("UPDATE accounts SET trophies = 99 WHERE code = 'BBB222'; UPDATE accounts SET suspended = 0");
  // The script bypasses this server's store, so Ana still leads with 9 although Bia now has 99 and
  // is active again. Only moving the clock by the cache time brings the change in.
  EXPECT_EQ(clientRows(get("getRank.php").body)[0]["name"], "Ana");
  now += settings.rankingCacheSeconds;
  EXPECT_EQ(clientRows(get("getRank.php").body)[0]["name"], "Bia");
}

TEST_P(SharedDataEndpoints, RankingSurvivesBracesAndBracketsInNicknames) {
  withTrophies("AAA111", "{[Ana]}", 5);
  withTrophies("BBB222", "B\"i}a", 4);
  // A raw "{" in a nickname would start a false row and a "[" would make the client skip the row,
  // so both have to arrive escaped and come back when the row is parsed.
  auto rows = clientRows(get("getRank.php").body);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["name"], "{[Ana]}");
  EXPECT_EQ(rows[1]["name"], "B\"i}a");
}

TEST_P(SharedDataEndpoints, RankingHoldsTheConfiguredNumberOfRows) {
  BackendSettings small = settings;
  small.rankingSize = 2;
  restart(small);
  // The accounts get 0 to 3 trophies in order of registration, so a ranking that merely took the
  // first two rows would not start with 3.
  for (int i = 0; i < 4; ++i) withTrophies("AAA11" + std::to_string(i), "Jogador" + std::to_string(i), i);
  auto rows = clientRows(get("getRank.php").body);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["trofeus"], "3");
  EXPECT_EQ(get("getRank.php").status, 200);
}

TEST_P(SharedDataEndpoints, OwnPositionIsTheFirstStringValue) {
  withTrophies("AAA111", "Ana", 9);
  withTrophies("BBB222", "Bia", 30);
  withTrophies("CCC333", "Caio", 9);
  // Positions count from zero. Ana and Caio both have 9 trophies, and the older account comes
  // first, just as in the ranking.
  const std::pair<const char*, const char*> cases[] = {{"BBB222", "0"}, {"AAA111", "1"}, {"CCC333", "2"}};
  for (auto [code, position] : cases) {
    auto a = get(std::string("rank.php?cod=") + code);
    ASSERT_EQ(a.status, 200);
    // Cutting {"key":"1"} at the quotes gives {, key, : and 1, so the first value is piece 3. A
    // number without quotes would not be found there.
    EXPECT_EQ(split(a.body, '"').at(3), position) << code;  // how the client reads it
  }
  EXPECT_EQ(get("rank.php?cod=ZZZ999").status, 404);
  EXPECT_EQ(get("rank.php?cod=%27%20OR%201%3D1--").status, 404);
  EXPECT_EQ(get("rank.php").status, 400);
}

TEST_P(SharedDataEndpoints, MailboxAnswersThreePiecesNewestFirst) {
  registerAccount("AAA111", "Ana");
  registerAccount("BBB222", "Bia");
  // An empty mailbox still has both "%" signs, so the client finds its three pieces.
  EXPECT_EQ(postForm("correio.php", {{"name", "Ana"}}).body, "%%");
  // No account code means mail for everyone. The fields are sender, title and text, the reverse of
  // their order in the answer.
  ASSERT_TRUE(store().addMail(std::nullopt, {"Servidor", "Boas-vindas", "Olá a todos"}));
  ASSERT_TRUE(store().addMail("AAA111", {"Equipe", "Prêmio", "Você ganhou"}));
  ASSERT_TRUE(store().addMail("BBB222", {"Equipe", "Só Bia", "não é da Ana"}));
  EXPECT_FALSE(store().addMail("ZZZ999", {"Equipe", "x", "y"}));
  auto a = postForm("correio.php", {{"name", "Ana"}});
  EXPECT_EQ(a.status, 200);
  // Three groups, texts, titles and senders, are separated by "%", and "|" separates the mails
  // within each. The order is the same in every group, so the first entries belong together: Ana's
  // own mail, added last.
  EXPECT_EQ(a.body, "Você ganhou|Olá a todos%Prêmio|Boas-vindas%Equipe|Servidor");
  // Unknown and hostile names see only the mail for everyone.
  for (const char* name : {"Ninguém", "' OR 1=1 --", ""})
    EXPECT_EQ(postForm("correio.php", {{"name", name}}).body, "Olá a todos%Boas-vindas%Servidor") << name;
  // The empty name above was sent and gets the general mail; a form without the field is refused.
  EXPECT_EQ(postForm("correio.php", {}).status, 400);
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedDataEndpoints, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
