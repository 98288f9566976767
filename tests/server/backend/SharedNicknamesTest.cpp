// Nicknames address mail and reward redemptions, so registration refuses one in use; accounts
// that already share one (an older database) keep working and are listed for operators.
#include <nlohmann/json.hpp>

#include <sstream>

#include "BackendFixture.h"
#include "server/backend/AdminCli.h"

namespace tarrow::backend::testing {
namespace {

// These tests run the registration, mail, reward and rename endpoints against nicknames that
// differ only in letter case, once per store kind. Accounts made through newUser.php meet the
// uniqueness rule, while legacyAccount writes rows straight into the table, which is the one way
// here to get two accounts with the same name key. The second test also lays down an old
// redemptions table and restarts the backend so that it opens that database afresh. It then checks
// the carry-over through getCod.php and the remaining duplicates through the admin command.
class SharedNicknames : public BackendTest {
 protected:
  /// An account written straight into the table, as a database from before the rule holds them.
  void legacyAccount(const std::string& code, const std::string& name, int createdAt) {
    std::string key;
    // Folds ASCII capitals only, so "CAIO" becomes "caio" ('A' 65 + 32 = 'a' 97) and the bytes of
    // accented letters pass through unchanged.
    for (char c : name) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    database().script(
        "INSERT INTO accounts (code, name, name_key, level, exp, trophies, money, cash, selected_avatar, card_room,"
        " avatars, effects, accessories, skins, emotes, status, verified, guild, suspended, created_at, updated_at)"
        " VALUES ('" + code + "', '" + name + "', '" + key + "', 1, 0, 0, 0, 0, 1, 0, '_', '_', '_', '_', '_', '',"
        " 'nao', '', 0, " + std::to_string(createdAt) + ", " + std::to_string(createdAt) + ")");
  }
};

TEST_P(SharedNicknames, RegistrationRefusesANicknameInUseWhateverItsCase) {
  registerAccount("AAA111", "Ana");
  // Gives Ana's inbox something to leak; without it the empty answer for Anabela further down
  // would prove nothing.
  ASSERT_TRUE(store().addMail(std::string("AAA111"), {"Equipe", "Só sua", "segredo"}));
  for (const char* taken : {"Ana", "ANA", "aNa"}) {
    auto a = postMultipart("newUser.php", {{"cod", "BBB222"}, {"name", taken}});
    EXPECT_EQ(a.status, 409) << taken;
    EXPECT_FALSE(store().findAccount("BBB222")) << taken;
  }
  // BBB222 is still free after three refusals, and a name that merely begins with a taken one is
  // accepted, so whole names are compared.
  EXPECT_EQ(postMultipart("newUser.php", {{"cod", "BBB222"}, {"name", "Anabela"}}).status, 200);
  EXPECT_EQ(postForm("correio.php", {{"name", "Anabela"}}).body, "%%") << "no one else's mail";
  // A refused nickname is no failed lookup: the address keeps its whole budget.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(postMultipart("newUser.php", {{"cod", "CCC333"}, {"name", "ana"}}).status, 409);
  EXPECT_EQ(postMultipart("newUser.php", {{"cod", "CCC333"}, {"name", "Caio"}}).status, 200);
}

TEST_P(SharedNicknames, OldDuplicatesKeepWorkingRedeemPerAccountAndAreListed) {
  legacyAccount("AAA111", "Ana", 100);
  legacyAccount("AAA222", "ana", 200);
  legacyAccount("BBB111", "Bia", 300);
  // Redemptions made by nickname before they were kept per account carry over.
  ASSERT_EQ(store().addRewardCodes({"A1B2C3D4E5", "B1B1B1B1B1"}, 7, 5).size(), 2u);
  // The old table knows the nickname but no account code. It has to exist before the restart
  // below, which is when its rows are carried over.
  database().script(
      "CREATE TABLE redemptions (code TEXT NOT NULL, name TEXT NOT NULL, redeemed_at BIGINT NOT NULL,"
      " PRIMARY KEY (code, name)); INSERT INTO redemptions VALUES ('A1B2C3D4E5', 'Bia', 1)");
  restart(settings);

  EXPECT_EQ(postMultipart("getCod.php", {{"cod", "A1B2C3D4E5"}, {"name", "Bia"}}).body, "") << "redeemed before";
  // The 7 is the value given to addRewardCodes above; a repeat by the same account gets an empty
  // body.
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", "A1B2C3D4E5"}, {"name", "Ana"}}).body, "7");
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", "A1B2C3D4E5"}, {"name", "Ana"}}).body, "");
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", "A1B2C3D4E5"}, {"name", "ana"}}).body, "7")
      << "the other account of the same nickname is its own account";
  EXPECT_EQ(postMultipart("user.php", {{"cod", "AAA222"}}).status, 200);
  // Must come before the rename, which is expected to succeed with these cards in place.
  giveNicknameCards("AAA222");
  EXPECT_EQ(postForm("tradeNick.php", {{"cod", "AAA222"}, {"name", "Ana2"}}).body, "true");
  // Three spellings with the one key "caio", created in rising order, which is the order the
  // listing is expected to show them in.
  legacyAccount("CCC111", "Caio", 400);
  legacyAccount("CCC222", "CAIO", 500);
  legacyAccount("CCC333", "caio", 600);

  std::ostringstream out, err;
  ASSERT_EQ(AdminCli(out, err).run({"shared-names"}, database().url()), 0) << err.str();
  // The whole output is compared, so this also proves that Bia, who shares her name with nobody,
  // is not listed.
  EXPECT_EQ(out.str(),
            R"({"name":"Caio","accounts":[{"code":"CCC111","name":"Caio","createdAt":400},)"
            R"({"code":"CCC222","name":"CAIO","createdAt":500},{"code":"CCC333","name":"caio","createdAt":600}]})"
            "\n")
      << "Ana is no longer shared after the rename";
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedNicknames, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
