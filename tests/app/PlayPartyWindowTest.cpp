// The person's side of `tarrow play`'s local party, scripted: a returning player in the window
// against the local servers, with the party's bots beside it on the same loop and the same
// real-time clock. The script acts only through the window's callbacks (clicks where the
// buttons are drawn, keys through the key callback GLFW calls) and plays a ranked match
// against the bots to its result panel, recording what the person hears into a WAV file.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/LocalServers.h"
#include "app/PlayCommand.h"
#include "match/Player_NetConfig.h"
#include "match/ResultJingle.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavFileOutput.h"
#include "economy/EconomyKeys.h"
#include "fixtures/FindObject.h"
#include "fixtures/ReturningPlayer.h"
#include "fixtures/TempFolder.h"
#include "fixtures/VirtualDisplay.h"
#include "fixtures/WindowFixture.h"
#include "fixtures/WindowedPlayer.h"
#include "match/Scene_NetConfig.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"
#include "scenes/LobyScene.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {
namespace {

namespace fs = std::filesystem;

// An elimination course: a ranked match on it is over in well under a minute.
constexpr const char* kCourse = "FireTower";

class PlayPartyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceOptions device;
    ASSERT_EQ(test::startReturningPlayer(servers, folder.path, "player", TimeMode::Real, app, &device), "");
    rankOnlyCourse(*app, kCourse);
    std::string error;
    auto wav = audio::WavFileOutput::open(soundFile(), error);
    ASSERT_TRUE(wav) << error;
    sound = std::make_unique<audio::Mixer>(*app, std::move(wav));
    shell = std::make_unique<render::DesktopShell>(*app);
    // Tall enough that the menu's panel needs no scrolling to reach its buttons.
    ASSERT_EQ(shell->open({.width = 1024, .height = 1100}), "");
    bots = std::make_unique<PlayBots>(device, kRankedRoomPlayers - 1, kCourse);
    app->scenes().load(kLobySceneName);
  }
  void TearDown() override {
    shell.reset();
    bots.reset();
    sound.reset();
    if (app) shutDownDevice(*app);
    app.reset();
    servers.stop();
  }

  /// The play loop: the window's frame, then the bots', paced on the window device's clock,
  /// until the condition holds. The bound is that many seconds of wall time and of the
  /// device's clock, which a loaded machine slows (a stalled frame counts a quarter of a
  /// second at most): a guard against a hang that a slow machine does not run into.
  bool playUntil(const std::function<bool()>& done, double seconds) {
    return test::framesUntil(done, [&] {
      shell->frame();
      bots->step();
      app->clock().waitForNextFrame();
    }, seconds, app.get(), seconds);
  }
  GameObject* shown(const std::string& path) {
    GameObject* o = test::findAnywhere(*app, path);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  /// Keeps a picture of the window for the README when TARROW_SCREENSHOT_DIR names a folder.
  void keepForReadme(const std::string& name) {
    if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir) {
      shell->captureNextFrame();
      shell->frame();
      EXPECT_EQ(render::writePng(shell->lastCapture(), fs::path(dir) / name), "");
    }
  }
  void key(int key, int action) { render::Window::keyCallback(shell->window().handle(), key, 0, action, 0); }
  Scene_NetConfig* course() {
    GameObject* controller = app->findWithTag("GameController");
    return controller ? controller->getComponent<Scene_NetConfig>() : nullptr;
  }

  fs::path soundFile() const { return folder.path / "heard.wav"; }

  test::TempFolder folder{"play-party"};
  LocalServers servers;
  std::unique_ptr<App> app;
  std::unique_ptr<render::DesktopShell> shell;
  std::unique_ptr<PlayBots> bots;
  std::unique_ptr<audio::Mixer> sound;
};

size_t count(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<size_t>(std::count(list.begin(), list.end(), item));
}

TEST_F(PlayPartyWindow, ARankedMatchAgainstTheBotsIsPlayedOnKeysToItsResultPanel) {
  net::RoomClient& rooms = app->shared<net::RoomClient>();
  ASSERT_TRUE(playUntil([&] { return shown("Canvas/Menu") != nullptr; }, 30)) << "logged in";
  test::clickAt(*shell, shown("Canvas/Menu/btn_lobby")->getComponent<Button>());
  ASSERT_TRUE(playUntil([&] { return rooms.inLobby(); }, 30)) << "state " << rooms.stateName();
  // The bots register on the local backend and gather in a ranked room of their own.
  ASSERT_TRUE(playUntil([&] { return bots->drivers()[0]->inRoom() && bots->drivers()[1]->inRoom(); }, 60))
      << "bot phases: " << phaseName(bots->drivers()[0]->phase()) << ", " << phaseName(bots->drivers()[1]->phase());

  GameObject* ranked = shown("Canvas/Lobby/btn_ranked");
  ASSERT_NE(ranked, nullptr);
  test::clickAt(*shell, ranked->getComponent<Button>());
  ASSERT_TRUE(playUntil([&] { return app->scenes().activeName() == kCourse && course(); }, 60))
      << "the room filled and the match started; scene " << app->scenes().activeName();
  ASSERT_NE(rooms.room(), nullptr);
  EXPECT_EQ(rooms.room()->playerCount(), kRankedRoomPlayers);
  for (size_t i = 0; i < bots->drivers().size(); ++i) {
    const net::CurrentRoom* theirs = bots->device(i).shared<net::RoomClient>().room();
    EXPECT_TRUE(theirs && theirs->name == rooms.room()->name) << "bot " << i + 1 << " plays in the person's room";
  }

  // The person runs and jumps on the keys until the match is decided.
  key(GLFW_KEY_W, GLFW_PRESS);
  int frame = 0, ownPlayerAt = -1;
  bool ended = playUntil(
      [&] {
        Scene_NetConfig* scene = course();
        if (++frame % 40 == 0) key(GLFW_KEY_SPACE, GLFW_PRESS);
        if (frame % 40 == 5) key(GLFW_KEY_SPACE, GLFW_RELEASE);
        if (scene && scene->player.get() && ownPlayerAt < 0) ownPlayerAt = frame;
        if (ownPlayerAt >= 0 && frame == ownPlayerAt + 90) keepForReadme("party-match.png");
        return scene && scene->canvas_playerWin.get() && scene->canvas_playerWin->activeInHierarchy();
      },
      // An elimination can last a few minutes when nobody falls; the bound only guards a hang.
      420);
  key(GLFW_KEY_W, GLFW_RELEASE);
  ASSERT_TRUE(ended) << "no result panel; scene " << app->scenes().activeName();

  // The panel is drawn in the window and names the winner; the result is kept for the menu.
  Text* winner = course()->playerWin.get();
  ASSERT_NE(winner, nullptr);
  EXPECT_FALSE(winner->text().empty());
  bool drawn = playUntil([&] { return shell->painter().drawnRect(winner).has_value(); }, 5);
  EXPECT_TRUE(drawn) << "the winner's name is on screen";
  std::string result = app->settings().getString(keys::finishGameMod);
  EXPECT_TRUE(result == "win@rankead" || result == "loser@rankead") << result;
  keepForReadme("result.png");

  // What the person heard: music under the clicks, the countdown, the jumps and the jingle.
  const auto& ui = interfaceSounds(*app).oneShots();
  EXPECT_GE(count(ui, "click"), 2u) << "the lobby and the ranked buttons";
  EXPECT_GE(count(ui, "countdown_beep"), 3u);
  EXPECT_EQ(count(ui, "countdown_go"), 1u);
  EXPECT_EQ(count(ui, kWinJingle) + count(ui, kLoseJingle), 1u);
  ASSERT_TRUE(course()->player.get());
  EXPECT_GE(count(course()->player->playerAudio->oneShots(), "jump"), 1u);
  EXPECT_EQ(app->log().count("plays silent"), 0u) << "every clip played is a shipped sound";
  sound.reset();
  audio::ClipReadResult heard = audio::readWavFile(soundFile());
  ASSERT_TRUE(heard.clip) << heard.error;
  EXPECT_GE(heard.clip->seconds(), 20.0);
  double energy = 0.0;
  for (float s : heard.clip->samples) energy += s * s;
  EXPECT_GT(std::sqrt(energy / heard.clip->samples.size()), 0.01) << "not silence";
  if (const char* keep = std::getenv("TARROW_KEEP_SOUND"); keep && *keep)
    fs::copy_file(soundFile(), keep, fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace tarrow::app
