// Whole matches: several devices, the room-server core over loopback with 100 ms round trips,
// one virtual clock.
#include "MatchTable.h"

#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include "match/NetworkConfig.h"
#include "platform/kit/BotInput.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/net/CountdownTimer.h"
#include "platform/ui/Text.h"
#include "ui/CnCCEvents.h"

namespace tarrow::testing {
namespace {

/// Notices raised on a scene's hub.
struct NoticeLog : Component {
  // Kept in the order raised; the test compares the whole list, so a second notice would fail it
  // too.
  std::vector<std::string> notices;
  void heard(const std::string& text) { notices.push_back(text); }
};

/// How many times the hub's players event was raised.
struct PlayersEvents : Component {
  int raised = 0;
  void heard() { ++raised; }
};

/// How many times a room property was written.
struct PropertyWrites : net::RoomCallbacks {
  std::string key;
  // Grows by one for each change set that holds the key, whatever the value, so writing the same
  // value again would count as well.
  int writes = 0;
  explicit PropertyWrites(std::string k) : key(std::move(k)) {}
  void onRoomPropertiesChanged(const net::PropertyMap& changes) override { writes += static_cast<int>(changes.count(key)); }
};

// The helpers look everything up anew on each call, because managers and players come and go with
// the course scene. They suit polling inside runUntil, where an object may not exist yet.
class MatchTest : public ::testing::Test, public MatchTable {
 protected:
  static Scene_NetConfig* sceneOf(App& app) {
    GameObject* controller = app.findWithTag("GameController");
    return controller ? controller->getComponent<Scene_NetConfig>() : nullptr;
  }
  // Null until the device's course scene has its manager; the waits use that as the sign that the
  // scene is loaded.
  static AsteroidsGameManager* manager(App& app) { return AsteroidsGameManager::Instance(app); }
  static std::string clockText(App& app) { return manager(app)->infoTimerView->text(); }
  // Goes by actor number and not by nickname, so two devices with the same name still find their
  // own players. Null until the player has spawned.
  static Player_NetConfig* own(App& app) { return playerOf(app, room(app).localActor()); }
};

TEST_F(MatchTest, AMasterLostBeforeItWroteTheStartLeavesTheStartToTheNextMaster) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  App& caio = addDevice("Caio");
  const std::string course = "FireTower";
  ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, course)));
  // loadScene is called directly because loadCourse would return only when all three devices have
  // the scene, too late to stop Ana's manager.
  room(ana).loadScene(course);
  // Ana's manager is kept from writing "StartTime", as a master that drops right then would be.
  ASSERT_TRUE(sim.runUntil([&] { return manager(ana) != nullptr; }, 2.0));
  // Only the manager is switched off; the connection stays up, so Ana remains the master while the
  // others load.
  manager(ana)->setEnabled(false);
  ASSERT_TRUE(sim.runUntil([&] {
    for (App* d : {&bia, &caio})
      if (!manager(*d)) return false;
    // Read from Ana's list, so the others' properties have reached her. Her own entry is skipped,
    // since her disabled manager cannot be counted on to publish it.
    for (const net::Player* p : room(ana).playerList())
      if (p->nickname != "Ana" && p->customProperties.count("PlayerLoadedLevel") == 0) return false;
    return true;
  }, 3.0)) << "the others loaded and saw it while Ana was still master";
  // The premise of the test: with no start written so far, the one that appears later must come
  // from the new master.
  EXPECT_EQ(room(bia).room()->customProperties.count("StartTime"), 0u);

  room(ana).disconnect();
  // Which of the two takes over is left open, so the checks below cover both.
  ASSERT_TRUE(sim.runUntil([&] { return room(bia).isMasterClient() || room(caio).isMasterClient(); }, 15.0));
  EXPECT_TRUE(sim.runUntil([&] { return room(bia).room()->customProperties.count("StartTime") > 0; }, 1.0))
      << "the new master writes the start it finds missing";
  // Leaves room for the 5 s countdown, which begins only with the new master's write.
  EXPECT_TRUE(sim.runUntil([&] { return manager(bia)->startGame && manager(caio)->startGame; }, 6.0));
  for (App* d : {&bia, &caio}) EXPECT_TRUE(sceneOf(*d)->modgame->Start) << d->device() << ": the leave buttons work";
}

// One match told in order: countdown, spawn, running clock, change of master, leaving. Each part
// builds on the state the one before left behind, so steps cannot be moved or removed singly.
TEST_F(MatchTest, RankedMatchFromLoadingToTheMasterLeaving) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  App& caio = addDevice("Caio");
  const std::string course = "FireTower";  // elimination, course objects spawned
  ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, course)));
  PropertyWrites startTimes("StartTime");
  // Added before the course loads so that the first write is counted, and on Bia, who is not the
  // master, so that the write has to arrive over the network.
  room(bia).addCallbacks(&startTimes);
  ASSERT_TRUE(loadCourse(course));

  // Every member publishes "PlayerLoadedLevel"; the master writes "StartTime" once.
  ASSERT_TRUE(sim.runUntil([&] {
    // Each device must see the property on each member: with three devices that makes nine
    // entries.
    for (App* d : devices)
      for (const net::Player* p : room(*d).playerList())
        if (!p->customProperties.count("PlayerLoadedLevel")) return false;
    return room(caio).room()->customProperties.count("StartTime") > 0;
  }, 3.0));
  // Taken when the property shows up on Caio, a little after the master wrote it; the 0.3 s
  // tolerance further down absorbs that delay.
  double countdownFrom = sim.now();

  // Leaving before the start is refused with the notice.
  auto* notices = caio.findWithTag("GameController")->addComponent<NoticeLog>();
  sceneOf(caio)->eventCncc->infomananger.subscribe(notices, &NoticeLog::heard);
  sceneOf(caio)->sair();
  EXPECT_EQ(notices->notices, std::vector<std::string>{"Aguarde começar a partida para sair!"});
  // A refused attempt must not leave the mark that a real departure sets at the end of this test.
  EXPECT_FALSE(caio.settings().hasKey("quit"));

  // 4 s lies inside the 5 s countdown, so players must still be missing; the wait that follows
  // covers the last second.
  sim.runFor(4.0);
  for (App* d : devices) {
    EXPECT_TRUE(players(*d).empty()) << d->device() << ": nobody spawns during the countdown";
    EXPECT_FALSE(sceneOf(*d)->modgame->Start);
  }
  ASSERT_TRUE(sim.runUntil([&] { return manager(bia)->startGame; }, 2.0));
  EXPECT_NEAR(sim.now() - countdownFrom, 5.0, 0.3) << "a 5 s countdown from the shared start time";
  EXPECT_EQ(clockText(bia), "Tempo:1") << "a non-master shows its starting clock before the first stream value";
  EXPECT_TRUE(room(caio).inRoom());

  // Each device creates its own player at its list index, raised 4 units.
  ASSERT_TRUE(sim.runUntil([&] { return everyoneHasPlayers(3); }, 1.0));
  // meetInRoom lets the devices join one after the other, so a device's place in the list is also
  // its player's index and its spawn point.
  for (size_t i = 0; i < devices.size(); ++i) {
    Vec3 spawn = manager(*devices[i])->StartSpawnPlayer[i]->transform().position();
    Player_NetConfig* p = own(*devices[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->transform().position().x, spawn.x, 0.3f) << devices[i]->device();
    EXPECT_NEAR(p->transform().position().z, spawn.z, 0.3f);
    // The player starts 4 units up and may already be falling; a bound of 3 allows it one unit of
    // fall.
    EXPECT_GT(p->transform().position().y, spawn.y + 3.0f);
    EXPECT_EQ(sceneOf(*devices[i])->player.get(), p);
  }
  // Three devices loaded and counted down, yet the shared start was written once; a second write
  // would shift the countdown for everybody.
  EXPECT_EQ(startTimes.writes, 1);
  // Nobody has finished yet, so the loss is already stored when play begins, and a player who
  // leaves early takes it along.
  EXPECT_EQ(ana.settings().getString("finishGameMod"), "loser@rankead");
  EXPECT_EQ(sceneOf(ana)->modgame->mod, ModGame::Mod::Rakead);

  // Remote copies glide onto their owners once these stand still (the gap shrinks with itself,
  // so the last decimetres take a few seconds).
  auto gaps = [&] {
    // Gives one distance for each device and each other player, six in a match of three, in the
    // same order on every call so that two results can be compared by index.
    std::vector<float> out;
    for (App* d : devices)
      for (App* other : devices)
        if (d != other) {
          Player_NetConfig* copy = playerOf(*d, room(*other).localActor());
          // A missing copy counts as a huge distance, so it fails the limits below instead of
          // being dereferenced.
          out.push_back(copy ? glm::distance(copy->transform().position(), own(*other)->transform().position()) : 1e9f);
        }
    return out;
  };
  sim.runFor(2.0);
  std::vector<float> early = gaps();
  sim.runFor(2.0);
  std::vector<float> late = gaps();
  for (size_t i = 0; i < late.size(); ++i) {
    EXPECT_LT(early[i], 0.6f) << i;
    // The gap must shrink and also end below 0.3: after an early gap of 0.5 the limit is 0.3,
    // after one of 0.2 it is 0.2.
    EXPECT_LT(late[i], std::min(early[i], 0.3f)) << i;
  }
  // Called directly to refresh the text at a known moment instead of waiting for an event.
  sceneOf(bia)->attPlayerInRoom();
  EXPECT_EQ(sceneOf(bia)->playersInGame->text(), "Jogadores:<size=80>3/<color=red>3</color></size>");

  // The master's clock counts up and reaches the others through the stream.
  sim.runFor(1.0);
  double masterClock = manager(ana)->timeView;
  // The runs of 2, 2 and 1 s since the players appeared add up to the 5 s expected here.
  EXPECT_NEAR(masterClock, 5.0, 0.3);
  EXPECT_NEAR(manager(caio)->timeView, masterClock, 0.3);
  // Compared exactly: the course record on a device takes over the manager's clock value
  // unchanged.
  EXPECT_EQ(sceneOf(caio)->modgame->Timer, manager(caio)->timeView);
  bool ladderShown = false;
  // Looked up on Bia, who is not the master, so a ladder seen here was shown through the network.
  // One visible ladder is enough, since the others may be waiting their turn.
  for (auto& ladder : manager(bia)->ladderPool) ladderShown |= ladder->activeSelf();
  EXPECT_TRUE(ladderShown) << "the master's spawn loop shows ladders everywhere";

  // The master leaves; the next master continues the clock and starts its own spawn loop.
  manager(ana)->Sair();
  ASSERT_TRUE(sim.runUntil([&] { return room(bia).isMasterClient() || room(caio).isMasterClient(); }, 3.0));
  // Either may have become master; from here on the test speaks of the new master and the
  // remaining member.
  App& next = room(bia).isMasterClient() ? bia : caio;
  App& other = &next == &bia ? caio : bia;
  double handedOver = manager(next)->timeView;
  EXPECT_TRUE(manager(next)->swhitc);
  // The new master ran no loop as a plain member, so exactly one start means that the takeover
  // began it, and only once.
  EXPECT_EQ(manager(next)->spawnLoopsStarted(), 1);
  sim.runFor(3.0);
  // A clock begun anew would fail: handed over at 5 it must read about 8 after 3 s, while a
  // restarted one would read about 3.
  EXPECT_NEAR(manager(next)->timeView, handedOver + 3.0, 0.2);
  EXPECT_NEAR(manager(other)->timeView, manager(next)->timeView, 0.3);
  ASSERT_TRUE(sim.runUntil([&] { return ana.scenes().activeName() == "__Loby"; }, 10.0)) << "left → disconnected → \"loading\" → the lobby";
  EXPECT_FALSE(room(ana).isConnected());
  EXPECT_EQ(ana.settings().getString("finishGameMod"), "loser@rankead") << "the result travels in the settings";
  EXPECT_TRUE(ana.shared<Catalogue>().byScene(course)->Start) << "the course record keeps its runtime fields";

  // The other leave button leaves without the quit mark.
  bia.settings().setString("quit", "1");
  sceneOf(bia)->VoltarAoLoby();
  EXPECT_FALSE(bia.settings().hasKey("quit"));
  // Read before the simulation takes another step, while Bia's player still exists.
  EXPECT_TRUE(own(bia)->saiu);

  // Leaving after the start works and marks the quit.
  sceneOf(caio)->sair();
  EXPECT_EQ(caio.settings().getString("quit"), "1");
  ASSERT_TRUE(sim.runUntil([&] { return caio.scenes().activeName() == "__Loby"; }, 10.0));
  // The listener is a local of this test and the simulation a member of the fixture that outlives
  // it, so it has to be unregistered before it goes out of scope.
  room(bia).removeCallbacks(&startTimes);
}

TEST_F(MatchTest, DuelMemberWithoutTheDuelKeyIsFinishedAtOnce) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  // Set on Ana's device only; Bia enters the same duel room without the key and is therefore
  // treated as a watcher.
  ana.settings().setInt("x1", 1);
  ASSERT_TRUE(meetInRoom(roomkinds::x1, 0));
  ASSERT_TRUE(loadCourse(ana.shared<Catalogue>().custom(0)->NameScene));
  ASSERT_TRUE(sim.runUntil([&] { return everyoneHasPlayers(2); }, 8.0));
  sim.runFor(0.5);
  // The same start code gives opposite results on the two devices, which shows that the key
  // decides and not the kind of room.
  EXPECT_FALSE(own(ana)->net.finishGame);
  EXPECT_TRUE(own(bia)->net.finishGame);
  EXPECT_FALSE(own(bia)->net.alive);
  EXPECT_TRUE(ana.log().contains("modGame: Empty"));
  EXPECT_FALSE(bia.log().contains("modGame:")) << "the rest of the start does not run for the watcher";
}

TEST_F(MatchTest, BotDevicesRaceTheCourseWithNobodyAtTheControls) {
  App& ana = addDevice("Ana", true);
  App& bia = addDevice("Bia", true);
  ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, "JungleTraining")));
  ASSERT_TRUE(loadCourse("JungleTraining"));
  ASSERT_TRUE(sim.runUntil([&] { return everyoneHasPlayers(2); }, 8.0));
  // Either sign will do, because the line can stop the runner before the bot itself reports its
  // goal.
  auto arrived = [&](App& app) {
    auto* bot = own(app)->characterBrain->gameObject().getComponent<BotInput>();
    return (bot && bot->reachedGoal()) || own(app)->net.finishGame;  // the finish line stops the runner
  };
  // The course's own time is the limit: bots that need longer would have lost the race as well.
  ASSERT_TRUE(sim.runUntil([&] { return arrived(ana) && arrived(bia); },
                           ana.shared<Catalogue>().byScene("JungleTraining")->TimeGame));
  GameObject* finish = ana.findWithTag("Finish");
  // Stopped where the capsule met the line (a 2-unit-deep volume, a 0.4 radius).
  EXPECT_LT(std::abs(own(ana)->transform().position().z - finish->transform().position().z), 1.5f);
  // Bia's copy of Ana's player followed her to the finish.
  sim.runFor(4.0);
  // Measured on Bia's device against Ana's own position, so it tests the networked copy; the 4 s
  // before give the copy time to glide up.
  EXPECT_LT(glm::distance(playerOf(bia, room(ana).localActor())->transform().position(), own(ana)->transform().position()), 0.5f);
}

TEST_F(MatchTest, LateJoinerStartsAtOnceAndRunClockCountsDownToZero) {
  App& ana = addDevice("Ana");
  addDevice("Bia");
  ASSERT_TRUE(meetInRoom(roomkinds::custom, 6, 3));  // custom entry 6: JungleTraining, a Run course
  const std::string course = ana.shared<Catalogue>().custom(6)->NameScene;
  double timeGame = ana.shared<Catalogue>().custom(6)->TimeGame;
  ASSERT_TRUE(loadCourse(course));
  ASSERT_TRUE(sim.runUntil([&] { return everyoneHasPlayers(2); }, 8.0));
  sim.runFor(0.05);
  EXPECT_EQ(clockText(ana), fmt::format("Tempo:{}", static_cast<int>(timeGame)));
  sim.runFor(10.0);
  // A Run clock counts down, so 10 s of play take 10 off the course time, unlike the elimination
  // clock of the ranked match, which counts up.
  EXPECT_NEAR(manager(ana)->timeView, timeGame - 10.0, 0.25);

  App& caio = addDevice("Caio");
  // joinRoom needs a connection that is ready, and addDevice only starts connecting.
  ASSERT_TRUE(sim.runUntil([&] { return room(caio).isConnectedAndReady(); }, 5.0));
  ASSERT_TRUE(room(caio).joinRoom("Room 42"));
  // Caio never loads the scene himself: addDevice turned on automatic scene syncing, so joining
  // the room brings him into the course.
  ASSERT_TRUE(sim.runUntil([&] { return players(caio).size() == 3 && own(caio); }, 5.0))
      << "the scene follows the room and the expired countdown starts the late joiner at once";
  EXPECT_TRUE(manager(caio)->startGame);
  sim.runFor(1.0);
  EXPECT_NEAR(manager(caio)->timeView, manager(ana)->timeView, 0.3) << "the clock comes with the stream";
  ASSERT_EQ(players(ana).size(), 3u);

  // More than 11 s are already used up, so a full course time more runs well past the end; without
  // a stop the clock would stand below −11.
  sim.runFor(timeGame);
  EXPECT_EQ(clockText(ana), "Tempo:0");
  EXPECT_EQ(clockText(caio), "Tempo:0");
  EXPECT_EQ(manager(ana)->timeView, 0.0) << "a Run clock stops at 0";
  EXPECT_LE(sceneOf(caio)->modgame->Timer, 0.0);
}

TEST_F(MatchTest, SpawnLoopShowsLaddersOneByOneThenCourseObjects) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(3));  // Super ice block: objects spawned at random
  ASSERT_TRUE(manager(ana)->startGame);
  // Counts what is visible at this instant, in contrast to the sets below, which remember whatever
  // was seen at least once.
  auto shown = [](const std::vector<Ref<GameObject>>& pool) {
    int n = 0;
    for (auto& o : pool) n += o->activeSelf();
    return n;
  };
  // The pools are watched on Bia, who is not the master, so each object seen has come over the
  // network; the phase flag is read on Ana, who runs the loop.
  AsteroidsGameManager* m = manager(bia);
  // Shown objects travel off and come back to the pool by themselves: count who was ever out.
  std::set<int> laddersOut, objectsOut;
  auto watch = [&](double seconds) {
    // Steps of 0.05 s catch objects that are out only briefly. The small margin keeps rounding in
    // the sum from adding a step, so 1.4 s takes 28 steps and not 29.
    for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
      sim.runFor(0.05);
      for (size_t i = 0; i < m->ladderPool.size(); ++i)
        if (m->ladderPool[i]->activeSelf()) laddersOut.insert(static_cast<int>(i));
      for (size_t i = 0; i < m->objectPool.size(); ++i)
        if (m->objectPool[i]->activeSelf()) objectsOut.insert(static_cast<int>(i));
    }
  };
  // The stretches add up: nothing at 1.4 s, one ladder at 2.1 s, all four seen by 8.1 s, and the
  // object phase over by 28.1 s.
  watch(1.4);
  EXPECT_EQ(shown(m->ladderPool), 0);
  watch(0.7);
  EXPECT_EQ(shown(m->ladderPool), 1) << "the first ladder 1.5–2 s after the start";
  Vec3 at = m->ladderPool[0]->transform().position(), spawn = m->StartSpawnObject->transform().position();
  // z is set to 0 on both sides because the ladder is already moving along it; the next check asks
  // only that it moved towards lower z.
  EXPECT_EQ(Vec3(at.x, at.y, 0.0f), Vec3(spawn.x, spawn.y, 0.0f)) << "put at the spawn point, then travelling";
  EXPECT_LE(at.z, spawn.z);
  watch(6.0);
  EXPECT_EQ(laddersOut.size(), 4u);
  EXPECT_TRUE(manager(ana)->spawnescada) << "after the last ladder the object phase begins";
  watch(20.0);
  EXPECT_FALSE(manager(ana)->spawnescada) << "20 s of objects, then the ladders again";
  EXPECT_GE(objectsOut.size(), 3u) << "objects come out at random";
  EXPECT_EQ(manager(ana)->spawnLoopsStarted(), 1);
  EXPECT_EQ(manager(bia)->spawnLoopsStarted(), 0) << "only the master runs the loop";
}

TEST_F(MatchTest, CourseWithoutSpawnedObjectsShowsNone) {
  App& ana = addDevice("Ana");
  ASSERT_TRUE(playCustom(6));  // Jungle Training
  // Longer than the full round of ladders and objects timed in the test before, so a loop running
  // here would have had time to show itself.
  sim.runFor(30.0);
  for (auto& ladder : manager(ana)->ladderPool) EXPECT_FALSE(ladder->activeSelf());
  // The pools are checked only at the end; a start count of zero covers the time in between.
  EXPECT_EQ(manager(ana)->spawnLoopsStarted(), 0);
}

TEST_F(MatchTest, TwoPlayersWithOneNicknameBothTakeTheLaterIndex) {
  App& first = addDevice("Ana");
  App& second = addDevice("Ana");
  ASSERT_TRUE(playCustom(0));
  // The index is found through the nickname: with an "Ana" at 0 and another at 1, both devices
  // arrive at 1 and share that spawn point.
  Vec3 spawn = manager(first)->StartSpawnPlayer[1]->transform().position();
  for (App* d : {&first, &second}) {
    // Height is left out, because players start above the spawn point and fall.
    EXPECT_NEAR(own(*d)->transform().position().x, spawn.x, 0.3f);
    EXPECT_NEAR(own(*d)->transform().position().z, spawn.z, 0.3f);
    EXPECT_TRUE(d->log().contains("My ID: 1"));
  }
}

TEST_F(MatchTest, MasterRefreshesThePlayersOnPropertyChangesButNotOnLives) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(0));
  // Subscribed after the match has started, so events raised while the players were arriving are
  // not counted.
  auto* events = ana.findWithTag("GameController")->addComponent<PlayersEvents>();
  sceneOf(ana)->eventCncc->attplayersInfo.subscribe(events, &PlayersEvents::heard);
  room(bia).setPlayerProperties({{"PlayerLives", int32_t(2)}});
  sim.runFor(0.5);
  EXPECT_EQ(events->raised, 0) << "a change holding \"PlayerLives\" is ignored";
  room(bia).setPlayerProperties({{"score", int32_t(10)}});
  sim.runFor(0.5);
  // The count runs on from the check above, so 1 means that the score alone raised the event.
  EXPECT_EQ(events->raised, 1);
}

TEST_F(MatchTest, LostConnectionGoesBackToTheLobby) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(0));
  // Stops the server instead of asking a client to leave, so both devices have to notice the loss
  // themselves.
  sim.host().stop();
  ASSERT_TRUE(sim.runUntil([&] { return ana.scenes().activeName() == "__Loby" && bia.scenes().activeName() == "__Loby"; }, 10.0));
}

// Eight bot devices in one room, each from its own spawn point, bumping into the others on
// the way; a bot that falls out is out, as a person would be. Each course is judged by its
// mode: a race is playable when most of the crowd crosses the line and no bot is left running
// when the time is up; an elimination ends within the course's time with every bot out and
// one of them, the last out, the winner on every device.
class EveryCourseBotMatchTest : public ::testing::TestWithParam<std::string>, public MatchTable {};

TEST_P(EveryCourseBotMatchTest, EightBotsFromTheEightSpawnPointsPlayItToItsEnd) {
  // Each device gets its own seed from addDevice, 1 to 8 here, so the bots do not all draw the
  // same random numbers.
  for (int i = 0; i < 8; ++i) addDevice("Bot" + std::to_string(i), true);
  App& first = *devices[0];
  int entry = customIndex(first, GetParam());
  ASSERT_GE(entry, 0);
  // The size is passed as 8 because the room must hold the whole crowd, one player for each spawn
  // point.
  ASSERT_TRUE(playCustom(entry, 8));
  const ModGame& course = *first.shared<Catalogue>().byScene(GetParam());
  auto ownOf = [](App& app) { return playerOf(app, room(app).localActor()); };
  auto sceneOf = [](App& app) { return app.findWithTag("GameController")->getComponent<Scene_NetConfig>(); };

  if (course.category == ModGame::Category::Elimination) {
    // Finish must be set on every device, since each one keeps its own course record.
    bool ended = sim.runUntil([&] {
      for (App* d : devices)
        if (!sceneOf(*d)->modgame->Finish) return false;
      return true;
    }, course.TimeGame);
    ASSERT_TRUE(ended) << "the match is still on when the time is up";
    int winners = 0;
    for (App* d : devices) {
      // This holds for the winner too: the match goes on until the last bot is out, and that one
      // has won.
      EXPECT_FALSE(ownOf(*d)->net.alive) << d->device() << " still standing";
      // rfind with position 0 tests only the beginning of the string, so whatever follows "win@"
      // does not matter; a match adds one.
      winners += d->settings().getString("finishGameMod").rfind("win@", 0) == 0;
    }
    EXPECT_EQ(winners, 1) << "one survivor, out last";
    std::string winner = sceneOf(first)->playerWin->text();
    for (App* d : devices) EXPECT_EQ(sceneOf(*d)->playerWin->text(), winner) << d->device();
    // The checks below are about crossing a line, which an elimination course does not ask for.
    return;
  }

  // A qualification character ends its race on the line (or eliminated by a fall).
  auto qualifier = [](App& app) -> NetworkConfig* {
    // A device holds copies of all the networked characters, so ownership picks out its own. A
    // null result means that the course uses the other controller, and the code below then turns
    // to Player_NetConfig.
    for (auto* q : app.findObjectsOfType<NetworkConfig>())
      if (q->isOwner()) return q;
    return nullptr;
  };
  auto through = [&](App& app) {  // over the line (the finish freezes the runner), or at the goal
    // finishBool is also set for a bot eliminated by a fall, so vivo is needed to tell an arrival
    // from a loss.
    if (NetworkConfig* q = qualifier(app)) return q->finishBool && q->vivo;
    Player_NetConfig* p = ownOf(app);
    auto* bot = p ? p->characterBrain->gameObject().getComponent<BotInput>() : nullptr;
    GameObject* arrival = app.find("SpawnChegada");
    // A finished player counts only if the volume that stopped it is the arrival, because
    // finishGame can be set without any crossing, as the duel test shows.
    return (bot && bot->reachedGoal()) || (p && p->net.finishGame && arrival && p->triggerFinish.get() == arrival);
  };
  bool allDone = sim.runUntil([&] {
    // A bot is done when it is through or out. Falling out ends the wait without counting as an
    // arrival, so one fallen bot does not use up the whole course time.
    for (App* d : devices)
      if (!through(*d) && (qualifier(*d) ? !qualifier(*d)->finishBool : ownOf(*d)->net.alive)) return false;
    return true;
  }, course.TimeGame);
  int arrived = 0;
  for (App* d : devices) {
    // Adds one for each bot that got through; the others are printed with their last position,
    // which shows where on the course they were lost.
    arrived += through(*d);
    Vec3 at = qualifier(*d) ? qualifier(*d)->transform().position() : ownOf(*d)->transform().position();
    if (!through(*d))
      std::printf("%s on %s fell out at %.1f, %.1f, %.1f\n", d->device().c_str(), GetParam().c_str(), at.x, at.y, at.z);
  }
  // Not an assertion, so the number of arrivals is still judged when a bot is stuck.
  EXPECT_TRUE(allDone) << "a bot still running when the time is up is stuck";
  // Two of the eight may fall out on the way, since they push each other.
  EXPECT_GE(arrived, 6) << "most of the crowd gets through";
}

// The list is built before any test runs, from a temporary App that lends only its scene names. A
// new course scene gets its own test without a change here, but it must also be in the custom
// catalogue, or the lookup at the top of the test fails.
INSTANTIATE_TEST_SUITE_P(Shipped, EveryCourseBotMatchTest, ::testing::ValuesIn([] {
                           App app;
                           return courseSceneNames(app);
                         }()),
                         [](const auto& info) { return info.param == "__treino" ? std::string("treino") : info.param; });

}  // namespace
}  // namespace tarrow::testing
