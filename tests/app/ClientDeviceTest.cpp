// A client device against the local party's servers: it reaches them through its settings,
// and shutting it down closes its room connection and saves its settings.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/ClientDevice.h"
#include "app/LocalServers.h"
#include "fixtures/TempFolder.h"
#include "platform/net/RoomClient.h"
#include "platform/store/SettingsStore.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {
namespace {

namespace fs = std::filesystem;

TEST(ClientDevice, ReachesTheLocalRoomServerAndLeavesItCleanlyOnShutDown) {
  test::TempFolder folder("device");
  const fs::path& state = folder.path;
  LocalServers servers;
  ASSERT_EQ(servers.start(state), "");
  auto app = makeClientDevice({.device = "phone", .stateFolder = state, .backendUrl = servers.backendUrl(),
                               .roomsAddress = servers.roomsAddress(), .time = TimeMode::Virtual, .echoLog = false});
  EXPECT_EQ(app->config().get("backend.url"), servers.backendUrl());

  // The local room server trusts only the local backend's identity tickets.
  ASSERT_EQ(servers.accounts().createAccount("A1B2C3", "Bia"), backend::CreateResult::Created);
  std::string url = servers.backendUrl();
  size_t pathStart = url.find('/', std::string("http://").size());
  httplib::Client http(url.substr(0, pathStart));
  auto ticket = http.Post(url.substr(pathStart) + "ticket.php", httplib::Params{{"cod", "A1B2C3"}});
  ASSERT_TRUE(ticket && ticket->status == 200);

  auto& rooms = app->shared<net::RoomClient>();
  rooms.setNickname("Bia");
  rooms.setUserId("A1B2C3");
  rooms.setIdentityTicket(ticket->body);
  ASSERT_TRUE(rooms.connectUsingSettings()) << "the region's address comes from the device's settings";
  // Real sockets: step until the server has the connection (bounded, not measured).
  auto until = [&](const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      app->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  ASSERT_TRUE(until([&] { return rooms.isConnectedAndReady() && servers.roomsStats().connections == 1; }));

  app->settings().setString("name", "Bia");
  shutDownDevice(*app);
  {
    Log log("check");
    SettingsStore saved(state / "phone" / "device.settings", log);
    EXPECT_EQ(saved.getString("name"), "Bia") << "saved at shut-down, not at the next periodic save";
  }
  EXPECT_TRUE(until([&] { return servers.roomsStats().connections == 0; })) << "the server saw the device leave";
  app.reset();
  servers.stop();
}

}  // namespace
}  // namespace tarrow::app
