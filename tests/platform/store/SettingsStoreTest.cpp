/*
 * Checks the settings store in memory, across reopening from its JSON file, and while the engine
 * drives it frame by frame. Each test works in a directory of its own, which the fixture creates
 * beforehand and removes afterwards. Persistence is judged by opening a second store on the same
 * path, so the assertions see what reached the disk and not what the first store still holds in
 * memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/store/SettingsStore.h"

namespace tarrow::test {
namespace {

// The process id and test name keep the directories of concurrent runs apart. `dir` must stay
// declared before `file`, whose initializer reads it.
struct StoreFixture : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tarrow-store-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path file = dir / "settings.json";
  Log log;
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(StoreFixture, AbsentKeysTypesAndDelete) {
  SettingsStore s({}, log);
  EXPECT_EQ(s.getInt("coins"), 0);
  EXPECT_EQ(s.getFloat("sens"), 0.0f);
  EXPECT_EQ(s.getString("name"), "");
  // A getter returns the same value for an absent key and a stored zero or empty text, so only
  // hasKey tells them apart.
  EXPECT_FALSE(s.hasKey("name"));

  s.setInt("coins", -7);
  s.setFloat("sens", 0.35f);
  s.setString("name", "Jogador");
  s.setString("Name", "other");
  EXPECT_EQ(s.getInt("coins"), -7);
  EXPECT_EQ(s.getFloat("sens"), 0.35f);
  EXPECT_EQ(s.getString("name"), "Jogador");
  EXPECT_EQ(s.getString("Name"), "other") << "keys are case-sensitive";
  EXPECT_EQ(s.getString("coins"), "") << "another type reads as absent";
  EXPECT_EQ(s.getInt("name"), 0);

  // The key held the integer -7. Reading 0 afterwards shows that the old number did not survive
  // beside the new text.
  s.setString("coins", "now text");
  EXPECT_EQ(s.getInt("coins"), 0) << "a write replaces the type";
  s.deleteKey("name");
  EXPECT_FALSE(s.hasKey("name"));
  EXPECT_TRUE(s.hasKey("Name"));
}

TEST_F(StoreFixture, PersistsAcrossReopenAtomically) {
  {
    SettingsStore s(file, log);
    s.setInt("level", 12);
    s.setFloat("volume", 0.1f);
    s.setString("phrase", "ação \"quoted\" \n line");
    s.setString("empty", "");
    EXPECT_TRUE(s.save());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.tmp"));
  SettingsStore s(file, log);
  EXPECT_EQ(s.getInt("level"), 12);
  EXPECT_EQ(s.getFloat("volume"), 0.1f) << "floats come back bit for bit";
  EXPECT_EQ(s.getString("phrase"), "ação \"quoted\" \n line");
  // getString would give "" for a lost key too, so presence is what proves the empty text was
  // stored.
  EXPECT_TRUE(s.hasKey("empty"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(StoreFixture, DamagedFileIsLoggedAndTreatedAsEmpty) {
  // The list mixes text that is no JSON, such as an object lacking its last two closing braces,
  // with valid JSON that the store does not accept.
  const char* damaged[] = {"{\"version\":1,\"values\":{\"a\":{\"i\":1}", "garbage", "[]",
                           "{\"values\":{\"a\":{\"x\":1}}}", ""};
  for (const char* content : damaged) {
    SCOPED_TRACE(content);
    { std::ofstream(file) << content; }
    // The log outlives each round. Without clearing it, the message from the previous round would
    // satisfy the check below.
    log.clear();
    SettingsStore s(file, log);
    EXPECT_TRUE(s.values().empty());
    EXPECT_TRUE(log.contains("damaged"));
    s.setInt("fresh", 1);
    EXPECT_TRUE(s.save()) << "the store keeps working and replaces the damaged file";
    SettingsStore again(file, log);
    EXPECT_EQ(again.getInt("fresh"), 1);
  }
}

TEST_F(StoreFixture, AStaleTempFileDoesNotMatter) {
  {
    // There is no call to save() here, so the 5 read back later depends on the write made when
    // this store goes out of scope.
    SettingsStore s(file, log);
    s.setInt("kept", 5);
  }
  { std::ofstream(dir / "settings.json.tmp") << "half-writ"; }  // a crash during a later save
  SettingsStore s(file, log);
  EXPECT_EQ(s.getInt("kept"), 5);
}

}  // namespace
}  // namespace tarrow::test

namespace tarrow::test {
namespace {

TEST_F(StoreFixture, TheEngineSavesAtMostOnceASecondAndOnShutdown) {
  auto onDisk = [&] {
    Log quiet;
    return SettingsStore(file, quiet).getInt("frame");
  };
  {
    App app(AppOptions{.settingsFile = file});
    struct Writer : Component {
      int frames = 0;
      void Update() override { app().settings().setInt("frame", ++frames); }
    };
    auto* writer = app.createObject("w")->addComponent<Writer>();
    app.runFrames(30);
    EXPECT_EQ(onDisk(), 1) << "the first change is saved at once, the next ones wait";
    app.runFrames(60);
    // The first save holds 1 and the next comes about 60 frames later, so after 90 frames the file
    // lags behind the writer's 90 but has reached 60.
    EXPECT_GE(onDisk(), 60);
    EXPECT_LT(onDisk(), writer->frames);
  }
  EXPECT_EQ(onDisk(), 90) << "shutting down writes the last value";
}

}  // namespace
}  // namespace tarrow::test

namespace tarrow::test {
namespace {

TEST_F(StoreFixture, WrittenThroughKeysReachTheFileAtOnceTheRestWaits) {
  SettingsStore s(file, log);
  s.writeThrough("cod");
  auto onDisk = [&] {
    Log quiet;
    SettingsStore reopened(file, quiet);
    return std::make_pair(reopened.getString("cod"), reopened.getInt("coins"));
  };
  s.setInt("coins", 5);
  EXPECT_FALSE(std::filesystem::exists(file)) << "an ordinary key waits for the frame-end save";
  // Writing the marked key saves the whole store, which is how the waiting 5 gets to the file.
  s.setString("cod", "A1B2C3");
  EXPECT_EQ(onDisk(), std::make_pair(std::string("A1B2C3"), 5)) << "and rides along with a durable one";
  s.setInt("coins", 6);
  // Deleting a marked key also saves at once, taking the pending 6 along.
  s.deleteKey("cod");
  EXPECT_EQ(onDisk(), std::make_pair(std::string(), 6));
  s.setString("cod", "D4E5F6");
  s.deleteAll();
  EXPECT_EQ(onDisk(), std::make_pair(std::string(), 0));
}

}  // namespace
}  // namespace tarrow::test
