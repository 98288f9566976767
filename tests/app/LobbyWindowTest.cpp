// A returning player in the window against the local party's servers (ENet on loopback): the
// menu logs in over the local backend and the lobby connects to the local room server; the
// player clicks through ImGui and presses keys through the window's key callback, as a person
// does; shutting the device down leaves the room server.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/ClientDevice.h"
#include "app/LocalServers.h"
#include "fixtures/FindObject.h"
#include "fixtures/ReturningPlayer.h"
#include "fixtures/TempFolder.h"
#include "fixtures/VirtualDisplay.h"
#include "fixtures/WindowFixture.h"
#include "fixtures/WindowedPlayer.h"
#include "match/Player_NetConfig.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "profile/StoredKeys.h"
#include "scenes/LobyScene.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {
namespace {

namespace fs = std::filesystem;

class LobbyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::startReturningPlayer(servers, folder.path, "phone", TimeMode::Virtual, app), "");
    shell = std::make_unique<render::DesktopShell>(*app);
    // Tall enough that the menu's card (no layout yet) needs no scrolling to reach its buttons.
    ASSERT_EQ(shell->open({.width = 1024, .height = 1100}), "");
    app->scenes().load(kLobySceneName);
  }
  void TearDown() override {
    shell.reset();
    if (app) shutDownDevice(*app);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // a guard, not a measurement
    while (servers.roomsStats().connections != 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(servers.roomsStats().connections, 0) << "the device left the room server";
    app.reset();
    servers.stop();
  }

  /// Frames until the condition holds. The device lives on its virtual clock, frame by frame,
  /// and the room server on its own thread's real one (the match countdown runs on server
  /// time): the guard is spent once both have had their time.
  bool framesUntil(const std::function<bool()>& done) {
    return test::framesUntil(done, [&] {
      shell->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, kServerSeconds, app.get(), kDeviceSeconds);
  }
  static constexpr double kServerSeconds = 30.0, kDeviceSeconds = 60.0;
  void frames(int n) {
    for (int i = 0; i < n; ++i) shell->frame();
  }
  GameObject* object(const std::string& path) {
    GameObject* o = test::findAnywhere(*app, path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  /// Logged in, the lobby screen opened with a click and connected to the room service.
  void reachTheLobby() {
    GameObject* menu = object("Canvas/Menu");
    ASSERT_TRUE(menu && framesUntil([&] { return menu->activeInHierarchy(); })) << "logged in";
    GameObject* lobby = object("Canvas/Lobby");
    ASSERT_TRUE(lobby);
    EXPECT_FALSE(lobby->activeInHierarchy());
    test::clickAt(*shell, object("Canvas/Menu/btn_lobby")->getComponent<Button>());
    EXPECT_TRUE(lobby->activeInHierarchy()) << "the click reached the button";
    ASSERT_TRUE(framesUntil([&] { return rooms().inLobby() && servers.roomsStats().connections == 1; }))
        << "state " << rooms().stateName();
  }
  net::RoomClient& rooms() { return app->shared<net::RoomClient>(); }
  void keepForReadme(const std::string& name) {
    if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir) {
      shell->captureNextFrame();
      shell->frame();
      EXPECT_EQ(render::writePng(shell->lastCapture(), fs::path(dir) / name), "");
    }
  }

  test::TempFolder folder{"lobby-window"};
  LocalServers servers;
  std::unique_ptr<App> app;
  std::unique_ptr<render::DesktopShell> shell;
};

TEST_F(LobbyWindow, AReturningPlayerReachesTheLocalRoomServerAndTheLobbyScreenOpensOnAClick) {
  reachTheLobby();
  EXPECT_EQ(rooms().nickname(), "Bia");
  keepForReadme("lobby.png");
}

TEST_F(LobbyWindow, TrainingIsClickedOpenAndThePlayerRunsOnTheKeys) {
  reachTheLobby();
  test::clickAt(*shell, object("Canvas/Lobby/btn_treino")->getComponent<Button>());
  ASSERT_TRUE(framesUntil([&] { return app->scenes().activeName() == "__treino"; })) << "the training course loads";
  Player_NetConfig* mine = nullptr;
  ASSERT_TRUE(framesUntil([&] {
    for (auto* p : app->findObjectsOfType<Player_NetConfig>())
      if (p->pv && p->pv->isMine()) mine = p;
    return mine != nullptr;
  })) << "the player spawns";
  frames(120);  // it lands

  GLFWwindow* w = shell->window().handle();
  Vec3 before = mine->transform().position();
  render::Window::keyCallback(w, GLFW_KEY_W, 0, GLFW_PRESS, 0);
  frames(45);
  render::Window::keyCallback(w, GLFW_KEY_W, 0, GLFW_RELEASE, 0);
  Vec3 after = mine->transform().position();
  EXPECT_GT(glm::length(Vec2(after.x - before.x, after.z - before.z)), 1.5f) << "W runs the player on";
  keepForReadme("training.png");
}

}  // namespace
}  // namespace tarrow::app
