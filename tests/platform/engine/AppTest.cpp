/*
 * Treats an App as one whole simulated device with its own settings, shared objects, scene, random
 * numbers and clock. Time advances by the frames a test asks for, 1/60 s each, so results do not
 * depend on the machine's speed. Requests to the device are recorded for reading back, and
 * configuration comes from a file that environment variables can override.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/App.h"

namespace tarrow::test {
namespace {

TEST(App, TwoDevicesSideBySideShareNothing) {
  App a(AppOptions{.device = "a", .seed = 1});
  App b(AppOptions{.device = "b", .seed = 2});
  a.settings().setString("name", "Ana");
  b.settings().setString("name", "Bia");
  struct Record {
    int value = 0;
  };
  a.shared<Record>().value = 7;
  a.createObject("only-in-a");
  // 30 frames of 1/60 s make the 0.5 s expected below, while the other App's clock stays at zero.
  a.runFrames(30);

  EXPECT_EQ(a.settings().getString("name"), "Ana");
  EXPECT_EQ(b.settings().getString("name"), "Bia");
  EXPECT_EQ(b.shared<Record>().value, 0);
  EXPECT_EQ(b.find("only-in-a"), nullptr);
  EXPECT_DOUBLE_EQ(a.time(), 0.5);
  EXPECT_DOUBLE_EQ(b.time(), 0.0);
}

TEST(App, SameSeedSameRun) {
  // Each call builds a fresh App, so the draws depend on the seed and not on earlier runs.
  auto run = [](uint64_t seed) {
    App app(AppOptions{.seed = seed});
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i) draws.push_back(app.random().range(0, 1000));
    return draws;
  };
  EXPECT_EQ(run(9), run(9));
  EXPECT_NE(run(9), run(10));
}

TEST(App, VirtualTimeRunsAMatchLengthQuickly) {
  App app;
  app.runFor(180.0);
  EXPECT_EQ(app.clock().frameCount(), 180u * 60u);
  EXPECT_DOUBLE_EQ(app.time(), 180.0) << "virtual time does not drift";
}

TEST(App, DeviceRequestsAreRecorded) {
  App app;
  app.setQualityLevel(0);
  app.setTargetFrameRate(30);
  app.openURL("https://example.org/privacy");
  app.quit();
  EXPECT_EQ(app.qualityLevel(), 0);
  EXPECT_EQ(App::qualityLevelNames(), (std::vector<std::string>{"baixo", "media", "alta"}));
  app.setQualityLevel(7);
  EXPECT_EQ(app.qualityLevel(), 2) << "out of range: the nearest level";
  app.setQualityLevel(-1);
  EXPECT_EQ(app.qualityLevel(), 0);
  EXPECT_EQ(app.targetFrameRate(), 30);
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/privacy"}));
  EXPECT_TRUE(app.quitRequested());
}

TEST(App, ConfigDefaultsAndOverrides) {
  Config c;
  auto dir = std::filesystem::temp_directory_path() / "tarrow-config-test";
  std::filesystem::create_directories(dir);
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(dir / "a.json") << R"({"rooms":{"region":{"sa":"127.0.0.1:5055","us":"10.0.0.1:5055"}},"n":3})";
  }
  ASSERT_TRUE(c.loadFile(dir / "a.json"));
  EXPECT_EQ(c.get("rooms.region.sa"), "127.0.0.1:5055");
  EXPECT_EQ(c.getInt("n"), 3);
  // Nested JSON objects become dotted keys, so both regions share this prefix.
  EXPECT_EQ(c.withPrefix("rooms.region.").size(), 2u);
  // TARROW_ is dropped, and the rest maps to the key in lower case with dots for underscores.
  setenv("TARROW_ROOMS_REGION_US", "10.9.9.9:1", 1);
  c.applyEnvironment();
  EXPECT_EQ(c.get("rooms.region.us"), "10.9.9.9:1");
  // The variable belongs to the whole process and would reach later tests that apply the
  // environment.
  unsetenv("TARROW_ROOMS_REGION_US");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarrow::test
