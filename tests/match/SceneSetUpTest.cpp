// The course scene's set-up on one device: device settings applied to the scene, the
// settings menu, the players counter.
#include <optional>

#include <gtest/gtest.h>

#include "lobby/Catalogue.h"
#include "match/AsteroidsGameManager.h"
#include "match/Player_NetConfig.h"
#include "match/Scene_NetConfig.h"
#include "match/sceneconfigNetwork.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Light.h"
#include "platform/kit/FollowCamera.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/CourseScenes.h"

namespace tarrow {
namespace {

// Loads course scenes into a fresh App with no match running and checks what the scene does with
// the device's stored settings. The usual path is to write settings, load the course through the
// fixture's helper, take the hub component from the object tagged GameController, then read the
// lights, sounds, buttons and texts it leaves behind. Settings go in before the load, because the
// scene applies them as it opens. The last test skips the course files: it builds a small scene
// from text and checks that button calls reach the player's controller.
struct Stored {
  const char* key;
  int value;
};

class SceneSetUpTest : public ::testing::Test {
 protected:
  // Stores the given integers first, then registers and loads the course, so the scene already
  // finds them when it opens. A failed load is reported with EXPECT because gtest's ASSERT macros
  // return void and can't be used in a function that returns a pointer. Calling it again on the
  // same App loads afresh and hands back the new scene's hub.
  Scene_NetConfig* open(const std::string& course, std::initializer_list<Stored> ints = {}) {
    for (auto& s : ints) app.settings().setInt(s.key, s.value);
    registerCourseScenes(app);
    EXPECT_TRUE(app.scenes().load(course));
    return app.findWithTag("GameController")->getComponent<Scene_NetConfig>();
  }
  // gtest builds a new fixture for each test and each parameter row, so settings stored in one
  // case don't reach the next.
  App app;
};

struct QualityCase {
  int stored;  ///< −1: absent
  int engineLevel;
  bool effects;
  std::optional<LightShadows> shadows;  ///< of the main light; none: the light is left as authored
  // Compared only when shadows holds a value; the row for stored value 7 returns before reaching
  // it.
  float intensity;
};

// Adds WithParamInterface alone, since the fixture already derives from ::testing::Test and
// TestWithParam would bring in a second Test base.
class QualityTest : public SceneSetUpTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(QualityTest, QualityTableOnTheScene) {
  const QualityCase& q = GetParam();
  // A known starting level makes an untouched one visible: stored 7 must leave it at 1, while 0
  // and 2 show that the scene changed it.
  app.setQualityLevel(1);
  if (q.stored >= 0) app.settings().setInt("qualidade", q.stored);
  Scene_NetConfig* scene = open("FallGlass");
  EXPECT_EQ(app.qualityLevel(), q.engineLevel);
  for (auto& e : scene->efects) EXPECT_EQ(e->activeSelf(), q.effects) << e->name();
  // What the window draws by: the Light component of the scene's main light.
  ASSERT_TRUE(scene->directLight);
  const Light* light = scene->directLight->getComponent<Light>();
  // With no shadows expected, the main light object must carry no Light component at all, so there
  // is nothing further to compare.
  if (!q.shadows) {
    EXPECT_EQ(light, nullptr) << "the course's authored light is left alone";
    return;
  }
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(app.findObjectOfType<Light>(), light) << "the light the renderer finds";
  EXPECT_EQ(light->shadows, *q.shadows);
  EXPECT_FLOAT_EQ(light->intensity, q.intensity);
}

using S = LightShadows;
// An absent key behaves like 0. Stored 1 and 2 share engine level 2 and differ in effects, shadows
// and intensity.
INSTANTIATE_TEST_SUITE_P(Levels, QualityTest,
                         ::testing::Values(QualityCase{-1, 0, false, S::None, 0.75f}, QualityCase{0, 0, false, S::None, 0.75f},
                                           QualityCase{1, 2, false, S::None, 1.0f}, QualityCase{2, 2, true, S::Soft, 1.5f},
                                           // other values keep the authored look: effects off, the light as it is
                                           QualityCase{7, 1, false, std::nullopt, 1.0f}));

TEST_F(SceneSetUpTest, PunchButtonVolumeAndCountersFollowTheDevice) {
  ModGame* course = app.shared<Catalogue>().byScene("BattleIce");
  // Dirty values go into the shared catalogue entry before the load, so the zeros and the false
  // below prove a reset. The scene must hold this same ModGame object, not a copy.
  course->Count_Finish = 4;
  course->Players_alive = 3;
  course->Start = true;
  app.settings().setFloat("volumeAudio", 0.25f);
  Scene_NetConfig* scene = open("BattleIce");
  EXPECT_EQ(scene->modgame, course);
  EXPECT_EQ(course->Count_Finish, 0);
  EXPECT_EQ(course->Players_alive, 0);
  EXPECT_FALSE(course->Start) << "the match manager clears it when the scene opens";
  EXPECT_FALSE(scene->btn_attack->activeSelf()) << "no \"soco\": no punch button all match";
  EXPECT_FLOAT_EQ(scene->getComponent<AudioSource>()->volume(), 0.25f);

  app.settings().setInt("soco", 1);
  scene = open("BattleIce");
  EXPECT_TRUE(scene->btn_attack->activeSelf());
}

TEST_F(SceneSetUpTest, EveryCoursesMusicPlaysAtTheStoredMusicVolumeElseAtItsOwn) {
  registerCourseScenes(app);
  for (const std::string& course : courseSceneNames(app)) {
    for (float stored : {-1.0f, 0.25f}) {
      // The App is shared by the whole loop, so the 0.25 stored for the previous course has to be
      // deleted before the next one can show its own 0.6.
      if (stored >= 0) app.settings().setFloat("volumeAudio", stored);
      else app.settings().deleteKey("volumeAudio");
      ASSERT_TRUE(app.scenes().load(course)) << course;
      AudioSource* music = app.findWithTag("GameController")->getComponent<AudioSource>();
      ASSERT_NE(music, nullptr) << course;
      EXPECT_TRUE(music->isPlaying()) << course;
      EXPECT_FLOAT_EQ(music->volume(), stored >= 0 ? stored : 0.6f) << course << " with stored volume " << stored;
    }
  }
}

TEST_F(SceneSetUpTest, RunCounterCountsFinishersOthersCountLivingPlayers) {
  Scene_NetConfig* scene = open("FallGlass");  // a Run course
  // Set after the load, because opening a course resets this count to zero. No player objects are
  // created here, so the 2 in the text comes from the finishers.
  scene->modgame->Count_Finish = 2;
  scene->attPlayerInRoom();
  EXPECT_EQ(scene->playersInGame->text(), "Jogadores:<size=80>2/<color=red>0</color></size>");

  scene = open("BattleIce");  // an elimination course: living characters count
  // Two of the three characters are alive, which gives the 2. The finisher count isn't set for
  // this course, so it can't be the source.
  for (bool alive : {true, false, true}) {
    GameObject* o = app.createObject("Player");
    o->setTag("Player");
    o->addComponent<Player_NetConfig>()->net.alive = alive;
  }
  scene->attPlayerInRoom();
  EXPECT_EQ(scene->playersInGame->text(), "Jogadores:<size=80>2/<color=red>0</color></size>");
}

TEST_F(SceneSetUpTest, SavingTheSettingsMenuStoresAppliesAndLocksQuality) {
  app.settings().setFloat("sensibilidade", 90.0f);
  app.settings().setInt("qualidade", 1);
  Scene_NetConfig* scene = open("JungleAdventure");
  auto* manager = AsteroidsGameManager::Instance(app);
  EXPECT_FLOAT_EQ(manager->sensytive_cam->value(), 90.0f) << "the menu opens with the stored values";
  EXPECT_EQ(manager->qualityOption->value(), 1);

  GameObject* player = app.createObject("Player");
  auto* controller = player->addComponent<Player_NetConfig>();
  controller->my_cam = app.createObject("cam", player)->addComponent<FollowCamera>();
  // The save reaches the camera through the hub's player, so the controller and its camera must be
  // in place before Save_menuConfig runs.
  scene->player = controller;

  // Moving the widgets is only the input; the save carries it to the settings, the camera and the
  // scene. One slider value, 250, ends up as both yaw and pitch speed, and quality going from 1 to
  // 2 turns the effects on and the shadows from None to Soft.
  manager->sensytive_cam->setValue(250.0f);
  manager->qualityOption->setValue(2);
  manager->Save_menuConfig();
  EXPECT_FLOAT_EQ(app.settings().getFloat("sensibilidade"), 250.0f);
  EXPECT_EQ(app.settings().getInt("qualidade"), 2);
  EXPECT_FALSE(manager->qualityOption->interactable()) << "locked for the rest of the match";
  EXPECT_FLOAT_EQ(controller->my_cam->yawSpeed, 250.0f) << "the hub's saveMenu re-applied the sensitivity";
  EXPECT_FLOAT_EQ(controller->my_cam->pitchSpeed, 250.0f);
  EXPECT_TRUE(scene->efects[0]->activeSelf()) << "and the new quality";
  EXPECT_EQ(scene->directLight->getComponent<Light>()->shadows, LightShadows::Soft) << "on the light as well";
}

}  // namespace
}  // namespace tarrow

namespace tarrow {
namespace {

// Stands in for the player's controller and counts the two calls the scene forwards, without doing
// anything else.
struct RecordingController : SecondPlayerController {
  int watched = 0, disconnected = 0;
  void AssistirProximoJogador() override { ++watched; }
  void desconectar() override { ++disconnected; }
};

TEST(SceneconfigNetworkTest, FilledFromTheSceneFileAndForwardsToTheSecondController) {
  App app;
  // The loader needs the component types registered before it can create them from the type names
  // in the text.
  registerCourseComponentTypes(app);
  SceneFileResult r = loadSceneText(app, R"({"objects": [
    {"name": "Win", "active": false}, {"name": "Controls", "components": [{"type": "CanvasGroup"}]},
    {"name": "GameController", "tag": "GameController", "components": [{"type": "sceneconfigNetwork",
      "Finish_img": "Win", "mobileController": "Controls", "PlayersQualifyNecessary": 3, "mapaIce": true}]}]})",
                                    "qualify.json");
  ASSERT_TRUE(r) << r.error;
  auto* scene = app.findWithTag("GameController")->getComponent<sceneconfigNetwork>();
  EXPECT_EQ(scene->PlayersQualifyNecessary, 3);
  EXPECT_TRUE(scene->mapaIce);
  EXPECT_FALSE(scene->mapaFire);
  // The file names the object "Win", and the reference resolves to it even though that object
  // starts inactive. mapaFire isn't in the text and keeps its default, false.
  EXPECT_NE(scene->Finish_img.get(), nullptr);
  scene->ProximoJogador();  // no controller yet: nothing happens
  scene->SairPartida();
  auto* controller = app.createObject("Player")->addComponent<RecordingController>();
  scene->player = controller;
  scene->ProximoJogador();
  scene->SairPartida();
  // Exactly 1, not 2: the presses made before a controller was set are dropped, not kept for
  // later.
  EXPECT_EQ(controller->watched, 1);
  EXPECT_EQ(controller->disconnected, 1);
}

}  // namespace
}  // namespace tarrow
