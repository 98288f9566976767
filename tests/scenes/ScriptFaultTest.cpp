/*
 * Runs the menu against small local HTTP servers that give broken answers, and checks what the
 * player is shown and what the app keeps. One server stays broken for the profile and the mailbox;
 * the other counts its calls and turns healthy after the first few. Both set their routes before
 * starting, so their address can go straight to openMenuAgainst. The tests then advance the app
 * with runFor and read panels, popups and profile objects.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "MenuHarness.h"
#include "fixtures/TestHttpServer.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "platform/ui/Text.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow::test {
namespace {

/// Answers a healthy backend never gives: a script fault page and a profile that is not JSON.
class FaultyBackend {
 public:
  FaultyBackend() {
    auto& http = server_.routes();
    // The version answer is healthy, so what the test observes comes from the profile and mailbox
    // answers.
    http.Get("/seg/cod/version.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"version":"1.0","maxPlayers":"10","msg":"","demoVersion":""})", "application/json");
    });
    http.Post("/seg/cod/user.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("Warning: mysqli_connect(): no such host", "text/html");
    });
    http.Post("/seg/cod/correio.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<br />\n<b>Fatal error</b> on line 12<br />", "text/html");
    });
    server_.start();
  }
  std::string url() const { return server_.url("/seg/cod/"); }

 private:
  TestHttpServer server_;
};

TEST(ScriptFault, AProfileThatIsNotJsonLogsNobodyInAndAMailboxFaultShowsTheErrorPanel) {
  FaultyBackend faulty;
  auto device = openMenuAgainst(faulty.url(), "A1B2C3");
  App& app = *device;
  app.runFor(0.5);
  EXPECT_FALSE(findAnywhere(app, "Canvas/Menu")->activeSelf()) << "no account answered";
  auto* backend = app.findObjectOfType<teste>();
  EXPECT_EQ(backend->info.name, "");
  EXPECT_EQ(app.shared<InfoPlayerNetwork>().name, "");

  // A marker entry is planted first, so a list left alone can be told from one that was cleared or
  // refilled.
  backend->msg = {"kept"};
  Completion<bool> mail = backend->CorreioDataUser();
  app.runFor(0.5);
  ASSERT_TRUE(mail.done());
  EXPECT_FALSE(mail.value());
  EXPECT_TRUE(findAnywhere(app, "Canvas/canvas_error")->activeSelf());
  EXPECT_EQ(backend->msg, std::vector<std::string>{"kept"}) << "a fault page is not read as mail";
  bool noticed = false;
  // Every popup is looked at, and title and message must match on the same one.
  for (auto* popup : app.findObjectsOfType<TypeMsgSystem>())
    noticed |= popup->titulo->text() == "Error" && popup->msg->text() == "Falha Na Conexão com Servidor!";
  EXPECT_TRUE(noticed);
}

/// A backend whose first answers at start-up are broken, then healthy: the version check is
/// refused and then unreadable, the profile unreadable twice.
class FlakyStart {
 public:
  FlakyStart() {
    auto& http = server_.routes();
    http.Get("/seg/cod/version.php", [this](const httplib::Request&, httplib::Response& res) {
      // The post-increment yields the count before this call: 0 is refused with 503, 1 gets JSON
      // cut off in the middle of a key, and from 2 on the answer is whole.
      int n = versionCalls++;
      if (n == 0) res.status = 503;
      else if (n == 1) res.set_content(R"({"version":"1.0","maxPl)", "application/json");
      else res.set_content(R"({"version":"1.0","maxPlayers":"10","msg":"","demoVersion":""})", "application/json");
    });
    http.Post("/seg/cod/user.php", [this](const httplib::Request&, httplib::Response& res) {
      // Calls 0 and 1 get a profile cut off inside a key; the third call is the first that can be
      // parsed.
      if (userCalls++ < 2) return res.set_content("{\"name\":\"Bia\",\"lev", "application/json");
      res.set_content(R"({"name":"Bia","level":1,"exp":0,"trofeus":"","avatars":"_","efeito":"_","acessorios":"_",)"
                      R"("skins":"_","money":0,"cash":0,"status":"","verificado":"nao","guilda":"","emots":"_","cardroom":0})",
                      "application/json");
    });
    server_.start();
  }
  std::string url() const { return server_.url("/seg/cod/"); }
  // Atomic because httplib runs the handlers on its own threads while the test reads the counts.
  std::atomic<int> versionCalls{0}, userCalls{0};

 private:
  TestHttpServer server_;
};

bool noticeShown(App& app, const std::string& text) {
  for (auto* popup : app.findObjectsOfType<TypeMsgSystem>())
    if (popup->msg->text() == text) return true;
  return false;
}

TEST(ScriptFault, FailedOrUnreadableStartUpAnswersAreAskedAgainWithTheConnectionNoticeNeverAVerdict) {
  FlakyStart flaky;
  auto device = openMenuAgainst(flaky.url(), "A1B2C3");
  App& app = *device;
  app.runFor(1.0);
  EXPECT_TRUE(noticeShown(app, "Falha Na Conexão com Servidor!"));
  app.runFor(40.0);
  // Two broken answers come before the first good one, so at least three calls are needed; further
  // ones are allowed.
  EXPECT_GE(flaky.versionCalls.load(), 3);
  EXPECT_GE(flaky.userCalls.load(), 3);
  EXPECT_FALSE(noticeShown(app, "Versão Desatualizada.")) << "an unreadable answer is no verdict on the version";
  EXPECT_EQ(app.settings().getInt(keys::maxconneciton), 10) << "the capacity arrived with the answer that was read";
  EXPECT_EQ(app.findObjectOfType<teste>()->info.name, "Bia");
  EXPECT_TRUE(findAnywhere(app, "Canvas/Menu")->activeSelf());
}

}  // namespace
}  // namespace tarrow::test
