// The menu's settings panel and the cool-down carried across scenes.
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "profile/StoredKeys.h"
#include "ui/ConfigManager.h"
#include "ui/ResetTimeColdown.h"

namespace tarrow::test {
namespace {

// config stays null until openPanel is called, so a test can fill the settings first and then open
// the panel on them.
struct SettingsFixture : ::testing::Test {
  App app;
  ConfigManager* config = nullptr;

  // Each call builds a further panel and points config at it. Panels from earlier calls are not
  // destroyed.
  void openPanel() {
    auto batch = app.batch();
    config = app.createObject("ConfigManager")->addComponent<ConfigManager>();
    config->som = app.createObject("som")->addComponent<Slider>();
    config->audioSOm = app.createObject("Musica")->addComponent<AudioSource>();
    auto* list = app.createObject("qualidade")->addComponent<Dropdown>();
    // The options come from the app's quality level names, so an index in the list is also the
    // quality level.
    list->setOptions(App::qualityLevelNames());
    config->qualidade = list;
  }
  void run() { app.step(); }
};

TEST_F(SettingsFixture, StartAppliesTheStoredVolumeAndQualityOrTheDefaults) {
  struct Case {
    const char* what;
    float volume;  // < 0: not stored
    int quality;   // < 0: not stored
    float shownVolume;
    int level;
  } cases[] = {
      {"first start", -1.0f, -1, 0.1f, 0},
      {"both stored", 0.6f, 2, 0.6f, 2},
      {"muted", 0.0f, 1, 0.0f, 1},
      {"quality only", -1.0f, 1, 0.1f, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.settings().deleteAll();
    // Starts from a level other than the default, so the "first start" row shows that 0 is really
    // applied and not just left over.
    app.setQualityLevel(2);
    // A volume of 0 passes this test and is stored. The "muted" row thus shows that a stored 0 is
    // kept and not replaced by the default 0.1.
    if (c.volume >= 0) app.settings().setFloat(keys::volumeAudio, c.volume);
    if (c.quality >= 0) app.settings().setInt(keys::qualidade, c.quality);
    openPanel();
    run();
    EXPECT_FLOAT_EQ(config->som->value(), c.shownVolume);
    EXPECT_FLOAT_EQ(config->audioSOm->volume(), c.shownVolume);
    EXPECT_EQ(app.qualityLevel(), c.level);
    EXPECT_EQ(config->qualidade->value(), c.level);
  }
}

TEST_F(SettingsFixture, SaveStoresTheChoicesLogsThemAndAppliesThem) {
  openPanel();
  run();
  // Moves the slider as a user would. The music must stay at the 0.1 it got at the start until
  // saveCOnfig runs.
  config->som->drag(0.5f);
  config->qualidade->choose(2);
  EXPECT_FLOAT_EQ(config->audioSOm->volume(), 0.1f) << "nothing changes before saving";
  config->saveCOnfig();
  EXPECT_FLOAT_EQ(app.settings().getFloat(keys::volumeAudio), 0.5f);
  EXPECT_EQ(app.settings().getInt(keys::qualidade), 2);
  EXPECT_TRUE(app.log().contains("qualidade:2"));
  EXPECT_TRUE(app.log().contains("Audio: 0.5"));
  EXPECT_FLOAT_EQ(config->audioSOm->volume(), 0.5f);
  EXPECT_EQ(app.qualityLevel(), 2);
  config->sair();
  EXPECT_TRUE(app.quitRequested());
}

TEST(ResetTimeColdown, CountsTheStoredTimeDownAndStoresWhatIsLeftWhenItCloses) {
  App app;
  app.settings().setFloat(keys::timeColdownsx, 30.0f);
  auto* carrier = app.createObject("carrier")->addComponent<ResetTimeColdown>();
  // The field holds 100 until the first frame replaces it with the stored time.
  EXPECT_FLOAT_EQ(carrier->timeColdown, 100.0f) << "before it starts";
  app.runFor(2.0);
  // 30 - 2 = 28, and 0.05 s allows for about three frames at 60 per second.
  EXPECT_NEAR(carrier->timeColdown, 28.0f, 0.05f);
  app.destroy(&carrier->gameObject());  // its scene closes
  app.step();
  const float stored = app.settings().getFloat(keys::timeColdownsx);
  EXPECT_NEAR(stored, 28.0f, 0.05f);
  // Formats the value read back from the settings, so the logged number must match the stored one
  // digit for digit.
  EXPECT_TRUE(app.log().contains(fmt::format("salve {}", stored)));

  // Closing the first carrier stored about 28 here. Without the delete, the new carrier would
  // resume from that instead of starting at 0.
  app.settings().deleteKey(keys::timeColdownsx);
  carrier = app.createObject("carrier")->addComponent<ResetTimeColdown>();
  app.runFor(1.0);
  EXPECT_LT(carrier->timeColdown, 0.0f) << "nothing stored starts at 0 and runs below it";

  // A scene closed before the carrier's first frame leaves the stored time alone.
  app.settings().setFloat(keys::timeColdownsx, 30.0f);
  // No frame runs between creation and closing, so this carrier still holds its initial 100.
  // Storing on close without having started would overwrite the 30 with that.
  auto* early = app.createObject("early")->addComponent<ResetTimeColdown>();
  early->gameObject().setActive(false);
  EXPECT_FLOAT_EQ(app.settings().getFloat(keys::timeColdownsx), 30.0f);
}

}  // namespace
}  // namespace tarrow::test
