/*
 * Builds a client device from its options, readies it for a bot and closes it again. Construction
 * settles the configuration and the settings folder first, then the App, then its scenes. A bot's
 * preparation relies on those scenes being registered, because it ends by loading the lobby.
 */
#include "app/ClientDevice.h"

#include "lobby/Catalogue.h"
#include "match/MatchDevice.h"
#include "platform/net/RoomClient.h"
#include "scenes/CourseScenes.h"
#include "scenes/EditarHudScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobyScene.h"

namespace tarrow::app {

std::unique_ptr<App> makeClientDevice(const DeviceOptions& options) {
  Config config = Config::defaults();
  if (!options.backendUrl.empty()) config.set("backend.url", options.backendUrl);
  // The address replaces the entry of the client's default region only; other regions keep their
  // configured one.
  if (!options.roomsAddress.empty()) config.set(std::string("rooms.region.") + net::RoomClient::kDefaultRegion, options.roomsAddress);
  std::filesystem::path folder = options.stateFolder / options.device;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto app = std::make_unique<App>(AppOptions{.device = options.device,
                                              .time = options.time,
                                              .settingsFile = folder / "device.settings",
                                              .echoLog = options.echoLog,
                                              .config = config});
  // The error is kept until now because the log belongs to the App, and a missing folder does not
  // stop the device from being made.
  if (ec) app->log().errorf("cannot make {}: {}; settings stay in memory", folder.string(), ec.message());
  registerClientScenes(*app);
  return app;
}

void registerClientScenes(App& app) {
  registerLobyScene(app);
  registerLoadingScene(app);
  registerEditarHudScene(app);
  registerCourseScenes(app);
}

void rankOnlyCourse(App& app, const std::string& course) {
  auto& catalogue = app.shared<Catalogue>();
  // The rotation then holds a single entry, so the course's index in it is 0.
  if (ModGame* entry = catalogue.byScene(course)) catalogue.modgameRankead = {entry};
}

void prepareBotDevice(App& app, uint64_t seed, const std::string& rankedCourse) {
  // Seeding and narrowing come before the load, so the menu's first frame already sees both.
  app.random().seed(seed);
  if (!rankedCourse.empty()) rankOnlyCourse(app, rankedCourse);
  app.shared<MatchDevice>().bot = true;  // the course's bot route runs its player
  app.scenes().load(kLobySceneName);
}

void shutDownDevice(App& app) {
  // A device that has no room client has no connection to close.
  if (auto* rooms = app.findShared<net::RoomClient>()) rooms->disconnect();
  app.settings().flush();
}

}  // namespace tarrow::app
