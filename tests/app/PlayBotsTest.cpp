// The bots of `tarrow play`'s local party outlast a failure: a bot whose room server never
// answers gives up on the lobby, as the party's driver does, and starts over from the menu.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/LocalServers.h"
#include "app/PlayCommand.h"
#include "fixtures/ReturningPlayer.h"
#include "fixtures/TempFolder.h"
#include "scenes/LobyScene.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {
namespace {

TEST(PlayBots, ABotWhoseRoomServerNeverAnswersStartsOverFromTheMenu) {
  test::TempFolder folder("play-bots");
  LocalServers servers;
  ASSERT_EQ(servers.startBackend(folder.path), "");
  ASSERT_EQ(servers.accounts().createAccount("B1C2D3", "Anna"), backend::CreateResult::Created);
  {
    Log log("setup");
    SettingsStore settings(folder.path / "bots" / "bot1" / "device.settings", log);
    test::storeReturningPlayer(settings, "B1C2D3", "Anna");
    ASSERT_TRUE(settings.save());
  }
  // Nothing listens on port 1: the lobby never connects.
  PlayBots bots({.stateFolder = folder.path, .backendUrl = servers.backendUrl(), .roomsAddress = "127.0.0.1:1",
                 .time = TimeMode::Virtual},
                1);
  BotDriver* first = bots.drivers()[0].get();
  // Virtual time runs ahead of the backend's answers; the bound is real seconds, a guard.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (bots.restarts() == 0 && std::chrono::steady_clock::now() < end) {
    bots.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(bots.restarts(), 1);
  EXPECT_TRUE(bots.log().contains("bot1 failed in lobby: the room server does not answer")) << "the why is told";
  EXPECT_NE(bots.drivers()[0].get(), first) << "a new road for the same device";
  EXPECT_EQ(bots.drivers()[0]->phase(), BotPhase::StartUp);
  EXPECT_EQ(bots.device(0).scenes().activeName(), kLobySceneName);
  // The new road gets as far as the lobby again: the device still logs in.
  end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (bots.drivers()[0]->phase() != BotPhase::Lobby && bots.restarts() == 1 && std::chrono::steady_clock::now() < end) {
    bots.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(bots.drivers()[0]->phase(), BotPhase::Lobby);
  servers.stop();
}

}  // namespace
}  // namespace tarrow::app
