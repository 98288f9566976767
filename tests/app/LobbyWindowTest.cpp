// A returning player in the window against the local party's servers: the menu logs in over
// the local backend and the lobby connects to the local room server; a click on the lobby
// button (through ImGui, as a person clicks) shows the lobby screen; shutting the device down
// leaves the room server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/ClientDevice.h"
#include "app/LocalServers.h"
#include "fixtures/FindObject.h"
#include "fixtures/VirtualDisplay.h"
#include "fixtures/WindowFixture.h"
#include "fixtures/TempFolder.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "profile/StoredKeys.h"
#include "scenes/LobyScene.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {
namespace {

namespace fs = std::filesystem;

TEST(LobbyWindow, AReturningPlayerReachesTheLocalRoomServerAndTheLobbyScreenOpensOnAClick) {
  const auto& display = test::VirtualDisplay::shared();
  ASSERT_FALSE(display.name().empty()) << display.error();
  test::TempFolder folder("lobby-window");
  const fs::path& state = folder.path;
  LocalServers servers;
  ASSERT_EQ(servers.start(state), "");
  ASSERT_EQ(servers.accounts().createAccount("A1B2C3", "Bia"), backend::CreateResult::Created);
  auto app = makeClientDevice({.device = "phone", .stateFolder = state, .backendUrl = servers.backendUrl(),
                               .roomsAddress = servers.roomsAddress(), .time = TimeMode::Virtual, .echoLog = false});
  auto& settings = app->settings();
  settings.setString(keys::cod, "A1B2C3");
  for (const char* k : {keys::firsterm, keys::term, keys::terms}) settings.setString(k, "true");
  settings.setString("servidor", "sa");  // the region and name a returning device keeps
  settings.setString(keys::name, "Bia");
  {
    render::DesktopShell shell(*app);
    // Tall enough that the menu's panel (no layout yet) needs no scrolling to reach its buttons.
    ASSERT_EQ(shell.open({.width = 1024, .height = 1100}), "");
    app->scenes().load(kLobySceneName);
    auto framesUntil = [&](const std::function<bool()>& done, int limit) {
      for (int i = 0; i < limit && !done(); ++i) {
        shell.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the room server runs on its own thread
      }
      return done();
    };
    GameObject* menu = test::findAnywhere(*app, "Canvas/Menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(framesUntil([&] { return menu->activeInHierarchy(); }, 600)) << "logged in over the local backend";

    GameObject* lobbyButton = test::findAnywhere(*app, "Canvas/Menu/btn_lobby");
    GameObject* lobby = test::findAnywhere(*app, "Canvas/Lobby");
    ASSERT_TRUE(lobbyButton && lobby);
    EXPECT_FALSE(lobby->activeInHierarchy());
    test::clickAt(shell, lobbyButton->getComponent<Button>());
    EXPECT_TRUE(lobby->activeInHierarchy()) << "the click reached the button";
    auto& rooms = app->shared<net::RoomClient>();
    ASSERT_TRUE(framesUntil([&] { return rooms.inLobby() && servers.roomsStats().connections == 1; }, 3000))
        << "state " << rooms.stateName();
    EXPECT_EQ(rooms.nickname(), "Bia");

    if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir) {  // for the README
      shell.captureNextFrame();
      shell.frame();
      EXPECT_EQ(render::writePng(shell.lastCapture(), fs::path(dir) / "lobby.png"), "");
    }
  }
  shutDownDevice(*app);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // a guard, not a measurement
  while (servers.roomsStats().connections != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(servers.roomsStats().connections, 0) << "the device left the room server";
  app.reset();
  servers.stop();
}

}  // namespace
}  // namespace tarrow::app
