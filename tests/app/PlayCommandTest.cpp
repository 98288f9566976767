// `tarrow play` as a person starts it: the real program, in a window on a private X display,
// against a backend and a room server in this test (or its own local ones).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "fixtures/TempFolder.h"
#include "fixtures/TemporaryDatabase.h"
#include "fixtures/VirtualDisplay.h"
#include "platform/audio/SoundClip.h"
#include "platform/engine/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/store/SettingsStore.h"
#include "profile/StoredKeys.h"
#include "server/backend/BackendServer.h"
#include "server/rooms/EnetRoomHost.h"

extern char** environ;

namespace tarrow::test {
namespace {

namespace fs = std::filesystem;

/// Lines of the file that contain the fragment.
size_t linesWith(const fs::path& file, const std::string& fragment) {
  std::ifstream in(file);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(fragment) != std::string::npos;
  return n;
}

/// Starts the client program with this process's environment, less the variables named and
/// plus the NAME=VALUE entries given; its standard error goes to `errors` when one is named.
pid_t spawnClient(const std::vector<std::string>& args, const std::set<std::string>& unset = {},
                  std::vector<std::string> extraEnv = {}, const fs::path& errors = {}) {
  std::vector<std::string> all{TARROW_CLIENT_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (!unset.count(std::string(entry.substr(0, entry.find('='))))) env.push_back(*e);
  }
  for (auto& e : extraEnv) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!errors.empty()) posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&files);
  return failed == 0 ? pid : -1;
}

/// The program's exit code (-1 when it was killed or had to be stopped).
int waitForClient(pid_t pid) {
  if (pid <= 0) return -1;
  // A guard against a hung program, not a measurement.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runClient(const std::vector<std::string>& args) { return waitForClient(spawnClient(args)); }

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  size_t colours() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
};

Png loadPng(const fs::path& file) {
  Png p;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
  if (data) p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}


TEST(PlayCommand, UsageMistakesExitWithTwoAndHelpWithZero) {
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{}, 2},
      {{"bogus"}, 2},
      {{"play", "--backend", "http://127.0.0.1:1/seg/cod/"}, 2},  // --rooms missing
      {{"play", "--backend", "127.0.0.1:8080", "--rooms", "127.0.0.1:5055"}, 2},
      {{"play", "--backend", "http://127.0.0.1:8080/seg/cod/", "--rooms", "localhost"}, 2},
      {{"play", "--width", "50"}, 2},
      {{"play", "--after", "2"}, 2},  // --after without --screenshot
      {{"play", "--course", "NoSuchCourse"}, 2},
      {{"play", "--bots", "-1"}, 2},
      {{"play", "--mute", "--audio-out", "sound.wav"}, 2},  // nothing to write when muted
      {{"play", "--backend", "http://127.0.0.1:8080/seg/cod/", "--rooms", "127.0.0.1:5055", "--bots", "2"}, 2},
      {{"play", "--help"}, 0},
      {{"--help"}, 0},
  };
  for (const auto& [args, code] : cases) {
    std::string line;
    for (auto& a : args) line += a + " ";
    EXPECT_EQ(runClient(args), code) << line;
  }
}

// Keeps a copy for the README when TARROW_SCREENSHOT_DIR names a folder.
void keepForReadme(const fs::path& shot) {
  const char* dir = std::getenv("TARROW_SCREENSHOT_DIR");
  std::error_code ec;
  if (dir && *dir) fs::copy_file(shot, fs::path(dir) / shot.filename(), fs::copy_options::overwrite_existing, ec);
}

TEST(PlayCommand, WithoutADisplayItFailsWithOne) {
  TempFolder state("play");
  EXPECT_EQ(waitForClient(spawnClient({"play", "--state", state.path.string()}, {"DISPLAY", "WAYLAND_DISPLAY"})), 1);
}

struct PlayWindow : ::testing::Test {
  void SetUp() override {
    const auto& display = VirtualDisplay::shared();
    ASSERT_FALSE(display.name().empty()) << display.error();
  }
  TempFolder state{"play"};
};

TEST_F(PlayWindow, TheMenuAfterLoginIsPhotographedAndTheProfileIsSavedOnClose) {
  TemporaryDatabase database(false, "play");
  auto opened = backend::BackendStore::open(database.url(), 2);
  ASSERT_TRUE(opened.store) << opened.error;
  backend::BackendServer backend(opened.store, backend::BackendSettings{});
  ASSERT_TRUE(backend.start("127.0.0.1", 0).port);
  ASSERT_EQ(backend.store().createAccount("A1B2C3", "Bia"), backend::CreateResult::Created);
  Log roomsLog("rooms");
  rooms::EnetRoomHost rooms({}, roomsLog);
  ASSERT_TRUE(rooms.start());
  rooms.runInBackground();

  // A device that has logged in before: it goes straight to the menu.
  fs::path settingsFile = state.path / "phone" / "device.settings";
  fs::create_directories(settingsFile.parent_path());
  {
    Log log("setup");
    SettingsStore settings(settingsFile, log);
    settings.setString(keys::cod, "A1B2C3");
    for (const char* k : {keys::firsterm, keys::term, keys::terms}) settings.setString(k, "true");
    ASSERT_TRUE(settings.save());
  }

  fs::path shot = state.path / "menu.png";
  EXPECT_EQ(runClient({"play", "--backend", backend.baseUrl(), "--rooms", rooms.address(), "--state", state.path.string(),
                       "--device", "phone", "--width", "1024", "--height", "640", "--screenshot", shot.string(),
                       "--after", "2"}),
            0);
  rooms.stop();
  backend.stop();

  keepForReadme(shot);
  Png png = loadPng(shot);
  ASSERT_EQ(png.width, 1024);
  ASSERT_EQ(png.height, 640);
  EXPECT_GT(png.colours(), 40u) << "panels, texts and buttons over the sky";
  // The character preview stands in the middle of the view: no sky there.
  const Color sky = render::SceneRenderer::kClearColor;
  for (int dy = -8; dy <= 8; dy += 4)
    for (int dx = -8; dx <= 8; dx += 4) {
      const uint8_t* px = &png.rgb[(static_cast<size_t>(png.height / 2 + dy) * png.width + png.width / 2 + dx) * 3];
      bool isSky = std::abs(px[0] - static_cast<int>(sky.r * 255 + 0.5f)) <= 2 &&
                   std::abs(px[1] - static_cast<int>(sky.g * 255 + 0.5f)) <= 2 &&
                   std::abs(px[2] - static_cast<int>(sky.b * 255 + 0.5f)) <= 2;
      EXPECT_FALSE(isSky) << "sky where the character stands, at offset " << dx << "," << dy;
    }

  Log log("check");
  SettingsStore saved(settingsFile, log);
  EXPECT_EQ(saved.getString(keys::cod), "A1B2C3");
  EXPECT_EQ(saved.getInt(keys::qualidade), 1) << "what the start-up stored was saved when the window closed";
}

TEST_F(PlayWindow, WithoutADeploymentItRunsALocalPartyUnderTheStateFolder) {
  fs::path shot = state.path / "first-run.png";
  fs::path sound = state.path / "first-run.wav";
  // Long enough for the bots to take the first-run screens and register.
  EXPECT_EQ(runClient({"play", "--state", state.path.string(), "--screenshot", shot.string(), "--after", "8",
                       "--audio-out", sound.string()}),
            0);
  EXPECT_TRUE(fs::exists(state.path / "backend.db"));
  EXPECT_GT(loadPng(shot).colours(), 20u);
  // The menu's music, for as long as the game ran.
  audio::ClipReadResult heard = audio::readWavFile(sound);
  ASSERT_TRUE(heard.clip) << heard.error;
  EXPECT_GE(heard.clip->seconds(), 8.0);
  float top = 0.0f;
  for (float s : heard.clip->samples) top = std::max(top, std::abs(s));
  EXPECT_GT(top, 0.02f) << "not silence";
  // The bots of the party registered on the local backend and kept their accounts.
  std::set<std::string> codes;
  for (const char* bot : {"bot1", "bot2"}) {
    Log log("check");
    SettingsStore saved(state.path / "bots" / bot / "device.settings", log);
    EXPECT_FALSE(saved.getString(keys::cod).empty()) << bot;
    codes.insert(saved.getString(keys::cod));
  }
  EXPECT_EQ(codes.size(), 2u) << "an account each";
  EXPECT_FALSE(fs::exists(state.path / "bots" / "bot3")) << "two bots fill a ranked room with the person";
}

TEST_F(PlayWindow, WithoutASoundDeviceItPlaysOnSilentWithOneLogLine) {
  fs::path shot = state.path / "silent.png";
  fs::path errors = state.path / "errors.txt";
  // A sound driver asked for a device that does not exist: the road of a machine without one.
  pid_t pid = spawnClient({"play", "--state", state.path.string(), "--bots", "0", "--screenshot", shot.string(), "--after", "1"},
                          {}, {"SDL_AUDIODRIVER=alsa", "AUDIODEV=tarrow_no_such_device"}, errors);
  EXPECT_EQ(waitForClient(pid), 0);
  EXPECT_TRUE(fs::exists(shot)) << "the game ran on";
  EXPECT_EQ(linesWith(errors, "sound: no sound device"), 1u);
  EXPECT_EQ(linesWith(errors, "ALSA"), 1u) << "the driver's own complaints stay off the log";
}

TEST_F(PlayWindow, TheSoundDeviceGetsTheMenusMusic) {
  fs::path shot = state.path / "heard.png";
  fs::path raw = state.path / "device.raw";
  // SDL's disk driver stands in for a sound card: it writes what the device would play.
  pid_t pid = spawnClient({"play", "--state", state.path.string(), "--bots", "0", "--screenshot", shot.string(), "--after", "3"},
                          {}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
  EXPECT_EQ(waitForClient(pid), 0);
  std::ifstream in(raw, std::ios::binary);
  std::vector<int16_t> samples;
  for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
  EXPECT_GE(samples.size(), 44100u) << "at least a second of mono 16-bit sound at 44.1 kHz";
  int top = 0;
  for (int16_t s : samples) top = std::max(top, std::abs(static_cast<int>(s)));
  EXPECT_GT(top, 500) << "the music, not silence";
}

TEST_F(PlayWindow, AStopSignalClosesTheWindowAndStopsCleanly) {
  pid_t pid = spawnClient({"play", "--state", state.path.string()});
  ASSERT_GT(pid, 0);
  // The local backend's file appears once the stop signals are already being caught.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(state.path / "backend.db") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(state.path / "backend.db"));
  kill(pid, SIGTERM);
  EXPECT_EQ(waitForClient(pid), 0);
}

}  // namespace
}  // namespace tarrow::test
