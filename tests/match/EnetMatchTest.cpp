// A whole ranked race over UDP against a real tarrow-rooms process: three bot devices on real
// time, from the room to the lobby.
#include <gtest/gtest.h>

#include "MatchGame.h"
#include "fixtures/RealTimeDevices.h"
#include "fixtures/RoomsProcess.h"

namespace tarrow::testing {
namespace {

// The counterpart of MatchGame for real time: there is no shared virtual clock, so each wait goes
// through runUntil, which drives all the devices while the condition is pending and gives up after
// a number of real seconds.
class EnetMatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ready()) << "tarrow-rooms did not start:\n" << server.log(); }

  // Starts the connection but does not wait for it, so the caller must wait for
  // isConnectedAndReady before creating or joining a room. The same name goes to the device, the
  // profile and the nickname, which lets the test compare a device name with the winner's text.
  App& add(const std::string& name) {
    AppOptions o = test::realTimeDevice(name, server.address());
    // Taken before the push, so the three devices get seeds 1, 2 and 3.
    o.seed = apps.size() + 1;
    apps.push_back(std::make_unique<App>(std::move(o)));
    App& app = *apps.back();
    registerCourseScenes(app);
    registerLoadingScene(app);
    app.scenes().add("__Loby", [](App& a) { a.createObject("LobyRoot"); });
    app.shared<MatchDevice>().bot = true;
    app.shared<InfoPlayerNetwork>().namePlayer = name;
    auto& client = app.shared<net::RoomClient>();
    client.setNickname(name);
    client.setUserId(name + "-id");
    client.automaticallySyncScene = true;
    EXPECT_TRUE(client.connectUsingSettings());
    return app;
  }

  bool runUntil(const std::function<bool()>& condition, double seconds) {
    return test::runUntilRealTime(apps, condition, seconds);
  }
  bool all(const std::function<bool(App&)>& condition) {
    for (auto& a : apps)
      if (!condition(*a)) return false;
    return true;
  }
  static net::RoomClient& room(App& app) { return app.shared<net::RoomClient>(); }

  // Declared before apps, so it is destroyed after them and the server outlives its clients.
  test::RoomsProcess server;
  std::vector<std::unique_ptr<App>> apps;
};

TEST_F(EnetMatchTest, RankedRaceOfThreeBotsHasOneWinnerAndEveryoneReturnsToTheLobby) {
  const std::string course = "JungleTraining";
  App& ana = add("Ana");
  add("Bia");
  add("Caio");
  ASSERT_TRUE(runUntil([&] { return all([](App& a) { return room(a).isConnectedAndReady(); }); }, 10.0));
  ASSERT_TRUE(room(ana).createRoom("Room 42", roomOptions(roomkinds::rankead, MatchTable::rankedIndex(ana, course), 3)));
  ASSERT_TRUE(runUntil([&] { return room(ana).inRoom(); }, 5.0));
  for (size_t i = 1; i < apps.size(); ++i) {
    ASSERT_TRUE(room(*apps[i]).joinRoom("Room 42"));
    ASSERT_TRUE(runUntil([&] { return room(*apps[i]).inRoom(); }, 5.0));
  }
  // Ana alone loads the course; the others follow through automaticallySyncScene, set in add.
  room(ana).loadScene(course);
  ASSERT_TRUE(runUntil([&] { return all([](App& a) { return MatchGame::own(a) != nullptr; }); }, 15.0))
      << "the countdown ran and everyone has a player";

  // The bots run the course; each device judges its own race, the server the first place.
  ASSERT_TRUE(runUntil([&] { return all([](App& a) { return MatchGame::own(a)->net.finishGame; }); }, 60.0));
  // A separate wait, because finishGame can be set on a device before the server's answer on first
  // place has decided which panel it shows.
  ASSERT_TRUE(runUntil([&] {
    return all([](App& a) {
      Scene_NetConfig* scene = MatchGame::sceneOf(a);
      return MatchGame::shown(scene->Canvas_Win) || MatchGame::shown(scene->Canvas_Loser);
    });
  }, 5.0)) << "every result panel is up";
  int wins = 0;
  std::string winner;
  for (auto& a : apps) {
    if (MatchGame::result(*a) == "win@rankead") {
      ++wins;
      winner = a->device();
    }
  }
  // The loop keeps the last winning name it meets, so this count is what makes that name unique.
  ASSERT_EQ(wins, 1);
  ASSERT_TRUE(runUntil([&] { return all([&](App& a) { return MatchGame::winnerText(a) == winner; }); }, 5.0));
  for (auto& a : apps) {
    SCOPED_TRACE(a->device());
    bool won = a->device() == winner;
    EXPECT_EQ(MatchGame::result(*a), won ? "win@rankead" : "loser@rankead");
    EXPECT_EQ(MatchGame::shown(MatchGame::sceneOf(*a)->Canvas_Win), won);
  }

  for (auto& a : apps) MatchGame::sceneOf(*a)->VoltarAoLoby();
  ASSERT_TRUE(runUntil([&] { return all([](App& a) { return a.scenes().activeName() == "__Loby"; }); }, 10.0));
  // Read again in the lobby, since leaving must not overwrite the result stored during the race.
  for (auto& a : apps) EXPECT_EQ(MatchGame::result(*a), a->device() == winner ? "win@rankead" : "loser@rankead");
}

}  // namespace
}  // namespace tarrow::testing
