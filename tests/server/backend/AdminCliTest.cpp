// `tarrow-backend admin …` against the database of a running server.
#include <nlohmann/json.hpp>

#include <sstream>

#include "BackendFixture.h"
#include "server/backend/AdminCli.h"
#include "server/backend/SecureCodes.h"

namespace tarrow::backend::testing {
namespace {

using Json = nlohmann::json;

// Runs the admin commands inside the test process on the database that the fixture's server has
// open, so what a command changes must show in the server's next reply, without a restart.
class AdminCommands : public BackendTest {
 protected:
  struct Run {
    int exit;
    std::string out, err;
  };
  // The streams are captured per call, so a test can tell standard output from error text and
  // check both against the exit code.
  Run admin(std::vector<std::string> args) {
    std::ostringstream out, err;
    int exit = AdminCli(out, err).run(args, database().url());
    return {exit, out.str(), err.str()};
  }
  // Splits at line ends. A newline after the last line adds no empty entry, so the size equals the
  // number of printed lines.
  std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_P(AdminCommands, SetVersionChangesOnlyTheGivenValues) {
  ASSERT_EQ(admin({"set-version", "--version", "2.0", "--max-players", "250"}).exit, 0);
  // Gives the message alone. The version and player limit set by the first command must survive
  // it, and demoVersion, which neither command sets, stays empty.
  ASSERT_EQ(admin({"set-version", "--msg", "Nova temporada"}).exit, 0);
  EXPECT_EQ(Json::parse(get("version.php").body),
            Json::parse(R"({"version":"2.0","maxPlayers":"250","msg":"Nova temporada","demoVersion":""})"));
}

TEST_P(AdminCommands, AddedMailReachesTheMailbox) {
  registerAccount("AAA111", "Ana");
  ASSERT_EQ(admin({"add-mail", "--all", "--title", "Evento", "--body", "Fim de semana em dobro"}).exit, 0);
  ASSERT_EQ(admin({"add-mail", "--to", "AAA111", "--sender", "Equipe", "--title", "Oi", "--body", "Só sua"}).exit, 0);
  // The reply is three columns split by %, for bodies, titles and senders, each listing the mails
  // split by | with the newest first. The mail to everyone named no sender, so Servidor stands in
  // its place.
  EXPECT_EQ(postForm("correio.php", {{"name", "Ana"}}).body, "Só sua|Fim de semana em dobro%Oi|Evento%Equipe|Servidor");
}

TEST_P(AdminCommands, GeneratedRewardCodesHaveTheFormAndRedeem) {
  registerAccount("AAA111", "Ana");
  registerAccount("BBB222", "Bia");
  auto run = admin({"add-codes", "--prize", "11", "--count", "5", "--uses", "1"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // Standard output holds the codes alone, one per line, so it can be used as a list directly.
  auto codes = lines(run.out);
  ASSERT_EQ(codes.size(), 5u);
  for (const auto& code : codes) EXPECT_TRUE(SecureCodes::isRewardCode(code)) << code;
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", codes[0]}, {"name", "Ana"}}).body, "11");
  // Ana spent the single use of this code, so Bia gets an empty body. The next line gives her
  // another code of the same batch, which shows that uses are counted per code.
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", codes[0]}, {"name", "Bia"}}).body, "");
  EXPECT_EQ(postMultipart("getCod.php", {{"cod", codes[4]}, {"name", "Bia"}}).body, "11");
}

TEST_P(AdminCommands, SuspendReinstateAndShow) {
  registerAccount("AAA111", "Ana");
  ASSERT_EQ(admin({"suspend", "AAA111"}).exit, 0);
  EXPECT_EQ(Json::parse(postMultipart("user.php", {{"cod", "AAA111"}}).body)["ativo"], "banido");
  EXPECT_EQ(get("getRank.php").body, "[]");
  auto shown = admin({"show", "AAA111"});
  ASSERT_EQ(shown.exit, 0);
  // Show prints one JSON object and nothing else on standard output, or this parse would throw.
  Json account = Json::parse(shown.out);
  EXPECT_EQ(account["code"], "AAA111");
  EXPECT_EQ(account["name"], "Ana");
  EXPECT_EQ(account["suspended"], true);
  ASSERT_EQ(admin({"reinstate", "AAA111"}).exit, 0);
  EXPECT_EQ(Json::parse(postMultipart("user.php", {{"cod", "AAA111"}}).body)["ativo"], "ativo");
}

TEST_P(AdminCommands, RolesAndTheVerifiedBadgeReachTheGame) {
  registerAccount("AAA111", "Ana");
  // Asks the server again on each call, so every check sees the state after the latest command and
  // not an earlier copy.
  auto profile = [&] { return Json::parse(postMultipart("user.php", {{"cod", "AAA111"}}).body); };
  ASSERT_EQ(admin({"set-role", "AAA111", "gm"}).exit, 0);
  ASSERT_EQ(admin({"verify", "AAA111"}).exit, 0);
  EXPECT_EQ(profile()["status"], "gm");
  EXPECT_EQ(profile()["verificado"], "sim");
  ASSERT_EQ(admin({"set-role", "AAA111", "player"}).exit, 0);
  ASSERT_EQ(admin({"unverify", "AAA111"}).exit, 0);
  // The ordinary role goes over the wire as an empty status, not as the word player.
  EXPECT_EQ(profile()["status"], "");
  EXPECT_EQ(profile()["verificado"], "nao");
}

TEST_P(AdminCommands, OutboxListsTheRecoveryMail) {
  registerAccount("AAA111", "Ana");
  // The address must be linked first, because a request for an unlinked one also answers 200 but
  // puts nothing in the outbox.
  ASSERT_EQ(postForm("updateEmail.php", {{"cod", "AAA111"}, {"email", "ana@exemplo.com"}}).body, "true");
  ASSERT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).status, 200);
  auto run = admin({"outbox", "--pending"});
  ASSERT_EQ(run.exit, 0);
  // Each mail is one line of JSON, so the number of lines is the number of mails.
  auto rows = lines(run.out);
  ASSERT_EQ(rows.size(), 1u);
  Json mail = Json::parse(rows[0]);
  EXPECT_EQ(mail["to"], "ana@exemplo.com");
  EXPECT_NE(mail["body"].get<std::string>().find("AAA111"), std::string::npos);
  // A null sentAt marks a mail that has not gone out, which is why the pending list includes it.
  EXPECT_TRUE(mail["sentAt"].is_null());
}

TEST_P(AdminCommands, UsageErrorsExitWithTwoAndFailuresWithOne) {
  // Exit code 2 means the arguments themselves are wrong, and 1 that a well-formed command could
  // not be carried out. No account is registered in this test, so the unknown role rei gives 2
  // even though AAA111 does not exist either: the usage error wins. Mail text with | or % is
  // refused because those characters separate mails and columns in the mailbox reply.
  const struct {
    std::vector<std::string> args;
    int exit;
  } cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"add-codes"}, 2},
      {{"add-codes", "--prize", "14"}, 2},
      {{"add-codes", "--prize", "-1"}, 2},
      {{"add-codes", "--prize", "3", "--count", "0"}, 2},
      {{"add-codes", "--prize", "3", "--uses", "0"}, 2},
      {{"add-mail", "--title", "t", "--body", "b"}, 2},
      {{"add-mail", "--all", "--title", "a|b", "--body", "b"}, 2},
      {{"add-mail", "--all", "--title", "t", "--body", "50%"}, 2},
      {{"set-version", "--max-players", "muitos"}, 2},
      {{"suspend"}, 2},
      {{"suspend", "ZZZ999"}, 1},
      {{"show", "ZZZ999"}, 1},
      {{"set-role", "AAA111"}, 2},
      {{"set-role", "AAA111", "rei"}, 2},
      {{"set-role", "ZZZ999", "vip"}, 1},
      {{"verify", "ZZZ999"}, 1},
      {{"add-mail", "--to", "ZZZ999", "--title", "t", "--body", "b"}, 1},
      {{"show", "AAA111", "--db", "mysql://nowhere"}, 1},
      {{"--help"}, 0},
      {{"add-codes", "--help"}, 0},
  };
  for (const auto& c : cases) {
    // Only labels a failure, since the loop would otherwise not show which command line gave the
    // wrong code.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(admin(c.args).exit, c.exit) << joined;
  }
  // Help asked for by the user goes to standard output, not to the error stream.
  EXPECT_NE(admin({"add-codes", "--help"}).out.find("--prize"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, AdminCommands, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
