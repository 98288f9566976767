/*
 * Turns every JSON file in the courses folder into a scene of the same name. Registration runs in
 * a fixed order: component readers first, then the match prefabs, then one builder per file, so
 * that a builder finds its types in place when it runs. A course file is not opened until its
 * scene is built; the loader then creates the objects, and the top-level ones are passed on to
 * have their buttons wired. The readers go into the ComponentTypes table shared through the App,
 * which ties a type name and its keys to a component and its fields.
 */
#include "scenes/CourseScenes.h"

#include <algorithm>

#include "course/CourseRoute.h"
#include "course/ObstacleSlot.h"
#include "course/ObstacleTypes.h"
#include "match/AsteroidsGameManager.h"
#include "match/MoveNetwork.h"
#include "match/NetworkLocomotion.h"
#include "match/FinishInformative.h"
#include "match/Scene_NetConfig.h"
#include "match/sceneconfigNetwork.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchJoystick.h"
#include "platform/ui/Button.h"
#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/CourseButtons.h"
#include "scenes/MatchPrefabs.h"
#include "ui/CnCCEvents.h"
#include "ui/DragTransform.h"
#include "platform/net/CountdownTimer.h"
#include "ui/StartBanner.h"
#include "ui/language.h"

namespace tarrow {

std::filesystem::path coursesDir(App& app) {
  return app.assetsDir() / "courses";
}

// The error_code form keeps a missing folder from throwing: the iterator is then already at its
// end and the list comes back empty. The extension test is exact, so "ice.json" yields "ice" while
// "ice.JSON" is skipped. Directory order is unspecified, hence the sort.
std::vector<std::string> courseSceneNames(App& app) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(coursesDir(app), ec))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

void registerCourseComponentTypes(App& app) {
  ComponentTypes& types = app.shared<ComponentTypes>();
  // CourseRoute stands for the whole set: once it is in the table, a repeated call returns without
  // adding anything twice. Registering CourseRoute alone elsewhere beforehand would therefore
  // leave out all the others.
  if (types.find("CourseRoute")) return;
  types.add<CnCCEvents>("CnCCEvents");
  // The quoted key is what course files contain and need not match the field: "button" fills
  // buttonName. A field can be renamed freely, but changing a key breaks the files that use it.
  types.add<TouchButton>("TouchButton", [](FieldReader& r, TouchButton& c) { r("button", c.buttonName); });
  types.add<TouchJoystick>("TouchJoystick");
  types.add<DragTransform>("DragTransform");
  types.add<language>("language");
  types.add<StartBanner>("StartBanner", [](FieldReader& r, StartBanner& c) {
    r("countdown", c.countdown);
    r("title", c.title);
    r("goal", c.goal);
    r("go", c.go);
    r("goGoal", c.goGoal);
    r("goSeconds", c.goSeconds);
  });
  types.add<BotMark>("BotMark", [](FieldReader& r, BotMark& c) {
    r("jump", c.jump);
    r("dash", c.dash);
    r("glassPair", c.glassPair);
  });
  types.add<CourseRoute>("CourseRoute", [](FieldReader& r, CourseRoute& c) {
    r("points", c.points);
    r("finish", c.finish);
  });
  // Keys keep the spelling of the fields, "efects" included, so they must not be tidied without
  // changing the course files as well.
  types.add<Scene_NetConfig>("Scene_NetConfig", [](FieldReader& r, Scene_NetConfig& c) {
    r("Mobile_controller", c.Mobile_controller);
    r("Start_Cam", c.Start_Cam);
    r("Canvas_Win", c.Canvas_Win);
    r("Canvas_Loser", c.Canvas_Loser);
    r("efects", c.efects);
    r("directLight", c.directLight);
    r("playersInGame", c.playersInGame);
    r("canvas_playerWin", c.canvas_playerWin);
    r("playerWin", c.playerWin);
    r("btn_dash", c.btn_dash);
    r("btn_attack", c.btn_attack);
    r("SpawnChegada", c.SpawnChegada);
    r("btn_proximoJogador", c.btn_proximoJogador);
    r("eventCncc", c.eventCncc);
  });
  types.add<sceneconfigNetwork>("sceneconfigNetwork", [](FieldReader& r, sceneconfigNetwork& c) {
    r("Finish_img", c.Finish_img);
    r("Finish_Loser", c.Finish_Loser);
    r("PlayersQualifyNecessary", c.PlayersQualifyNecessary);
    r("playerCamera", c.playerCamera);
    r("camScene", c.camScene);
    r("mobileController", c.mobileController);
    r("btn_pulo", c.btn_pulo);
    r("btn_dash", c.btn_dash);
    r("rankeadInfo", c.rankeadInfo);
    r("rankeadInfoLoser", c.rankeadInfoLoser);
    r("blockDashStart", c.blockDashStart);
    r("mapaFire", c.mapaFire);
    r("mapaIce", c.mapaIce);
  });
  types.add<AsteroidsGameManager>("AsteroidsGameManager", [](FieldReader& r, AsteroidsGameManager& c) {
    r("InfoText", c.InfoText);
    r("objectPool", c.objectPool);
    r("ladderPool", c.ladderPool);
    r("StartSpawnObject", c.StartSpawnObject);
    r("StartSpawnPlayer", c.StartSpawnPlayer);
    r("Player", c.Player);
    r("Canvas_Start", c.Canvas_Start);
    r("countdownText", c.countdownText);
    r("Canvas_NextTimerStart", c.Canvas_NextTimerStart);
    r("eventCncc", c.eventCncc);
    r("Config_menu", c.Config_menu);
    r("sensytive_cam", c.sensytive_cam);
    r("qualityOption", c.qualityOption);
    r("infoTimerView", c.infoTimerView);
  });
  types.add<MoveNetwork>("MoveNetwork", [](FieldReader& r, MoveNetwork& c) {
    // The keys leave out the m_ prefix that the fields carry.
    r("SynchronizePosition", c.m_SynchronizePosition);
    r("SynchronizeRotation", c.m_SynchronizeRotation);
    r("SynchronizeScale", c.m_SynchronizeScale);
  });
  types.add<NetworkLocomotion>("NetworkLocomotion", [](FieldReader& r, NetworkLocomotion& c) {
    r("position", c.position);
    r("rotation", c.rotation);
    r("mastClientStart", c.mastClientStart);
    r("iSkinmatic", c.iSkinmatic);
    // Here the key and field differ too: "scripts" fills scriptHolders.
    r("scripts", c.scriptHolders);
  });
  types.add<FinishInformative>("FinishInformative", [](FieldReader& r, FinishInformative& c) {
    r("exp", c.exp);
    r("gold", c.gold);
    r("rank", c.rank);
    r("nickName", c.nickName);
  });
  // The obstacle types go into the same table and sit behind the same CourseRoute guard.
  registerObstacleComponentTypes(types);
  types.add<ObstacleSlot>("ObstacleSlot", [](FieldReader& r, ObstacleSlot& c) {
    r("kind", c.kind);
    r("note", c.note);
  });
}

void registerCourseScenes(App& app) {
  registerCourseComponentTypes(app);
  registerMatchPrefabs(app);
  for (const std::string& name : courseSceneNames(app)) {
    std::filesystem::path file = coursesDir(app) / (name + ".json");
    // The path is captured by value because the builder runs long after this loop's variable is
    // gone. The app comes in as the argument, so no reference to it is kept.
    app.scenes().add(name, [file](App& a) {
      SceneFileResult built = loadSceneFile(a, file);
      // A failed load ends the build here, since there are no objects to wire. A missing button is
      // milder: it is logged and the scene stays up.
      if (!built) return;
      for (const std::string& path : wireCourseButtons(a, built.objects))
        a.log().errorf("{}: button '{}' is missing; nothing to press there", file.string(), path);
    });
  }
}

}  // namespace tarrow
