// The servers as an operator configures them: settings from the environment alone, whether or
// not a file in config/ names them, and a word about a variable that names no setting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "app/ClientDevice.h"
#include "fixtures/Programs.h"
#include "fixtures/RoomsProcess.h"
#include "fixtures/TempFolder.h"
#include "platform/crypto/IdentityTicket.h"
#include "platform/engine/Config.h"
#include "platform/net/RoomClient.h"

namespace tarrow::test {
namespace {

/// An environment variable set for the length of a test.
struct ScopedVariable {
  // Kept so the destructor can take the same variable away again.
  std::string name;
  // The last argument, 1, makes setenv replace a value that is already there. The destructor
  // unsets the variable and puts no earlier value back.
  ScopedVariable(std::string n, const std::string& value) : name(std::move(n)) { setenv(name.c_str(), value.c_str(), 1); }
  ~ScopedVariable() { unsetenv(name.c_str()); }
};

constexpr const char* kSecret = "secret-from-the-environment";

TEST(ServerSettings, BothServersTakeTheTicketSecretFromTheEnvironmentAlone) {
  // Set before the servers start below, because a process that is already running does not see
  // later changes to this one's environment.
  ScopedVariable secret("TARROW_IDENTITY_TICKETSECRET", kSecret);
  ScopedVariable typo("TARROW_ROOMS_LIMITS_MAXCLIENT", "9");
  TempFolder folder("settings");
  // Port 0 lets the system pick a free port, so the real address is known only from what the
  // program announces.
  BackgroundProgram backend{buildProgram("tarrow-backend"),
                            {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (folder.path / "server.db").string()},
                            "serving "};
  RoomsProcess rooms;
  ASSERT_TRUE(backend.ready()) << backend.log();
  ASSERT_TRUE(rooms.ready()) << rooms.log();
  EXPECT_EQ(rooms.log().find("running open"), std::string::npos) << rooms.log();
  EXPECT_NE(rooms.log().find("TARROW_ROOMS_LIMITS_MAXCLIENT names no setting"), std::string::npos) << rooms.log();

  // The backend signs with the secret it read from the environment.
  std::string url = backend.announced();
  size_t pathStart = url.find('/', std::string("http://").size());
  httplib::Client http(url.substr(0, pathStart));
  auto made = http.Post(url.substr(pathStart) + "newUser.php", httplib::MultipartFormDataItems{{"cod", "A1B2C3", "", ""},
                                                                                               {"name", "Bia", "", ""}});
  ASSERT_TRUE(made && made->status == 200) << (made ? made->body : "no answer");
  auto ticket = http.Post(url.substr(pathStart) + "ticket.php", httplib::Params{{"cod", "A1B2C3"}});
  ASSERT_TRUE(ticket && ticket->status == 200) << (ticket ? ticket->body : "no answer");
  EXPECT_EQ(checkTicket(ticket->body, kSecret, std::time(nullptr)).fault, TicketFault::None);

  // The room server checks with the same secret: the backend's ticket is taken, another refused.
  auto connect = [&](const std::string& name, const std::string& withTicket) {
    // A state folder for each attempt keeps the second device from starting with what the first
    // one stored.
    TempFolder state("settings-" + name);
    auto app = app::makeClientDevice({.device = name, .stateFolder = state.path, .backendUrl = url,
                                      .roomsAddress = rooms.address(), .time = TimeMode::Real, .echoLog = false});
    auto& client = app->shared<net::RoomClient>();
    client.setNickname("Bia");
    client.setUserId("A1B2C3");
    client.setIdentityTicket(withTicket);
    EXPECT_TRUE(client.connectUsingSettings());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // a guard, not a measurement
    // Either outcome ends the wait, so a refusal does not use up the ten seconds.
    while (client.state() != net::ClientState::Disconnected && !client.isConnectedAndReady() &&
           std::chrono::steady_clock::now() < end) {
      app->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // State and cause are read before the shutdown, so they describe the attempt and not the
    // closing.
    bool ready = client.isConnectedAndReady();
    net::DisconnectCause cause = client.lastDisconnectCause();
    app::shutDownDevice(*app);
    return std::make_pair(ready, cause);
  };
  EXPECT_TRUE(connect("trusted", ticket->body).first);
  // Issued here under another secret. Its time lies 600 seconds ahead, so age is no reason to
  // refuse it.
  std::string forged = issueTicket({1, "Bia", "", "nao", static_cast<int64_t>(std::time(nullptr)) + 600}, "guessed");
  auto [ready, cause] = connect("forged", forged);
  EXPECT_FALSE(ready);
  // An attempt that ran out of time would also not be ready; the cause tells a refusal from that.
  EXPECT_EQ(cause, net::DisconnectCause::IdentityRefused);
}

TEST(ServerSettings, AVariableThatNamesNoSettingOfAKnownSectionIsReported) {
  ScopedVariable known("TARROW_BACKENDSERVER_LOOKUPBURST", "3");
  ScopedVariable typo("TARROW_BACKENDSERVER_LOOKUPBRUST", "3");
  // Shares the prefix but belongs to no known section, so it must stay out of the report.
  ScopedVariable other("TARROW_SOMETHING_OF_A_SCRIPT", "1");
  Config config = Config::defaults();
  EXPECT_EQ(config.get("backendServer.lookupBurst"), "3");
  // Compares the whole list, so the correct name and the script's variable must both be absent.
  EXPECT_EQ(config.unknownEnvironment(), std::vector<std::string>{"TARROW_BACKENDSERVER_LOOKUPBRUST"});
}

}  // namespace
}  // namespace tarrow::test
