// The room client on loopback: its clock, its states, and how it applies what arrives.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "server/rooms/Simulation.h"

namespace tarrow::net {
namespace {

using rooms::Simulation;
using rooms::SimulationOptions;

/// Writes int16 then float; reads int16 then int16, so the second read is a type error.
class Mismatched : public Component, public NetworkObserver {
 public:
  // b keeps its 0 when the second read meets a float, which the test of the type error relies on.
  int16_t a = 0, b = 0;
  bool laterObserverRan = false;
  void onSerialize(StreamWriter& s) override {
    s.write(a);
    s.write(1.5f);
  }
  void onDeserialize(StreamReader& s, const StreamInfo&) override {
    s.read(a);
    s.read(b);
  }
};
/// Streams the frame it was written in; the copy keeps every frame number it read.
class FrameCounter : public Component, public NetworkObserver {
 public:
  // Frame numbers in order of arrival; a repeat or a step back would show as a pair that does not
  // rise.
  std::vector<int32_t> read;
  void onSerialize(StreamWriter& s) override { s.write(static_cast<int32_t>(app().clock().frameCount())); }
  void onDeserialize(StreamReader& s, const StreamInfo&) override {
    // next gives an empty optional when there is no int32 to read, and then nothing is recorded.
    if (auto frame = s.next<int32_t>()) read.push_back(*frame);
  }
};
// Added after Mismatched on the same object, so ran tells whether reading went on past the
// observer whose read failed.
class Later : public Component, public NetworkObserver {
 public:
  bool ran = false;
  void onSerialize(StreamWriter& s) override { s.write(true); }
  void onDeserialize(StreamReader&, const StreamInfo&) override { ran = true; }
};

class RoomClientTest : public ::testing::Test {
 protected:
  // The derived fixtures pass their link conditions here, since the options are needed when sim is
  // built.
  explicit RoomClientTest(SimulationOptions options = {}) : sim(options) {}

  // Adds one more App to the simulation and prepares its RoomClient. The prefabs and scenes are
  // registered in each App under the same names, because a device builds its copy of a remote
  // object from its own list.
  RoomClient& device(const std::string& name) {
    App& app = sim.addApp(name);
    app.prefabs().add("Mismatched", [](App& a) {
      GameObject* o = a.createObject("Mismatched");
      o->addComponent<NetworkView>();
      o->addComponent<Mismatched>();
      o->addComponent<Later>();
      return o;
    });
    app.prefabs().add("Counter", [](App& a) {
      GameObject* o = a.createObject("Counter");
      o->addComponent<NetworkView>();
      o->addComponent<FrameCounter>();
      return o;
    });
    app.prefabs().add("Caller", [](App& a) {
      GameObject* o = a.createObject("Caller");
      auto* v = o->addComponent<NetworkView>();
      // Renaming the object makes a call visible from outside: after Hit with 9 the copy is found
      // as "hit 9" and no longer as "Caller".
      v->onCall("Hit", net::CallSender::Owner, [o](int32_t power) { o->setName("hit " + std::to_string(power)); });
      return o;
    });
    app.scenes().add("Menu", [](App& a) { a.createObject("MenuRoot"); });
    app.scenes().add("Course", [](App& a) { a.createObject("CourseRoot"); });
    auto& c = app.shared<RoomClient>();
    c.setNickname(name);
    c.setUserId(name);
    return c;
  }
  /// Connects, then joins the room, creating it when it does not exist yet.
  void inRoom(RoomClient& c, const std::string& room) {
    // ASSERT macros return from the function they stand in, so this helper returns void and its
    // caller gets the client by other means.
    ASSERT_TRUE(c.connectUsingSettings());
    ASSERT_TRUE(sim.runUntil([&] { return c.isConnectedAndReady(); }, 5));
    // Asks the server directly, so the first client to come here creates the room and the next one
    // joins it.
    if (sim.server().findRoom(room)) c.joinRoom(room);
    else c.createRoom(room, {});
    ASSERT_TRUE(sim.runUntil([&] { return c.inRoom(); }, 5));
  }

  /// ana and bia in room "R"; returns bia's App.
  App& pairInRoom(RoomClient*& a, RoomClient*& b) {
    // The order matters twice: ana is added first, so bia's App is apps()[1], and ana enters
    // first, so she is the one who creates the room.
    a = &device("ana");
    b = &device("bia");
    inRoom(*a, "R");
    inRoom(*b, "R");
    return *sim.apps()[1];
  }

  Simulation sim;
};

// 50 ms each way, so a round trip of 100 ms.
class LatencyTest : public RoomClientTest {
 protected:
  LatencyTest() : RoomClientTest({.latencySeconds = 0.050}) {}
};

// The jitter of 150 ms is longer than the gap between two stream updates (about 34 in 3.3 s, so
// some 100 ms), which lets a later update overtake an earlier one. The fixed seed repeats the same
// losses in each run.
class PoorLinkTest : public RoomClientTest {
 protected:
  PoorLinkTest() : RoomClientTest({.latencySeconds = 0.04, .jitterSeconds = 0.15, .streamLoss = 0.3, .seed = 11}) {}
};

TEST_F(PoorLinkTest, StreamsThinOutButNeverGoBackWhileCallsAllArriveInOrder) {
  RoomClient *a, *b;
  App& appB = pairInRoom(a, b);
  GameObject* mine = a->instantiate("Caller", Vec3(0), maths::identity());
  ASSERT_NE(a->instantiate("Counter", Vec3(0), maths::identity()), nullptr);
  // Both copies must exist before the first call: Hit renames the caller, and a search for
  // "Caller" would then find nothing.
  ASSERT_TRUE(sim.runUntil([&] { return appB.find("Counter") != nullptr && appB.find("Caller") != nullptr; }, 2));
  auto* view = mine->getComponent<NetworkView>();
  for (int32_t i = 1; i <= 20; ++i) {
    // One call per frame puts all 20 within a third of a second, close enough for the jitter to
    // span several of them. Each one renames the copy, so its final name tells which ran last.
    view->call("Hit", CallTarget::Others, i);
    sim.step();
  }
  sim.runFor(3.0);
  EXPECT_NE(appB.find("hit 20"), nullptr) << "the last of the calls, run last";
  const auto& read = appB.find("Counter")->getComponent<FrameCounter>()->read;
  // Of some 34 updates a loss of 0.3 leaves about 24, and overtaking takes more. The lower bound
  // shows that the stream still flows.
  EXPECT_GT(read.size(), 5u);
  EXPECT_LT(read.size(), 30u) << "about 34 updates were written; loss and overtaking thin them";
  for (size_t i = 1; i < read.size(); ++i) EXPECT_LT(read[i - 1], read[i]);
}

TEST_F(LatencyTest, RoundTripTimeAndServerClockFollowTheLink) {
  RoomClient& a = device("ana");
  RoomClient& b = device("bia");
  a.connectUsingSettings();
  sim.runFor(1.0);
  // bia connects a second after ana, so clocks that counted from each client's own connection
  // would differ by about 1000 ms.
  b.connectUsingSettings();
  sim.runFor(3.0);
  EXPECT_EQ(a.roundTripTime(), 100);  // 2 × 50 ms, whatever the frame rate makes of it
  // 35 ms is about two frames at 60 fps (2 × 16.7).
  EXPECT_NEAR(a.serverTimestamp(), b.serverTimestamp(), 35);
  // The timestamp is in milliseconds and sim.now() in seconds.
  EXPECT_NEAR(a.serverTimestamp(), sim.now() * 1000.0, 35);
  // Values a whole number of 60 fps frames cannot produce, as a ping display's bands need.
  for (int rtt : {349, 350}) {
    // The loop runs no frames of its own, so both clients must report the new value as soon as
    // this returns.
    sim.setRoundTrip(rtt);
    EXPECT_EQ(a.roundTripTime(), rtt);
    EXPECT_EQ(b.roundTripTime(), rtt);
  }
}

TEST_F(RoomClientTest, StatesAlongTheRoadFromConnectingToLeaving) {
  RoomClient& a = device("ana");
  std::vector<std::string> seen;
  // Notes a state when it differs from the last one noted, so a state that lasts many frames
  // appears once.
  auto watch = [&] { if (seen.empty() || seen.back() != a.stateName()) seen.push_back(a.stateName()); };
  // Looks after every step, while the watch() after each request below catches the state that the
  // request sets before any frame runs.
  auto run = [&](double s) { for (double t = 0; t < s; t += 1.0 / 60) { sim.step(); watch(); } };
  watch();
  a.connectUsingSettings();
  watch();
  run(0.5);
  a.joinLobby();
  watch();
  run(0.5);
  a.createRoom("R", {});
  watch();
  run(0.5);
  a.leaveRoom();
  watch();
  run(0.5);
  a.disconnect();
  watch();
  run(0.5);
  // ConnectedToMasterServer comes twice: leaving the room leads back there and not to the lobby
  // joined before.
  EXPECT_EQ(seen, (std::vector<std::string>{"Disconnected", "ConnectingToMasterServer", "ConnectedToMasterServer",
                                            "JoiningLobby", "JoinedLobby", "Joining", "Joined",
                                            "DisconnectingFromGameServer", "ConnectedToMasterServer", "Disconnecting",
                                            "Disconnected"}));
  EXPECT_EQ(a.lastDisconnectCause(), DisconnectCause::ClientRequest);
}

TEST(RoomClientRefusal, ATurnedAwayClientKeepsTheServersWords) {
  SimulationOptions options;
  // Room for one client, so the second is turned away.
  options.limits.maxClients = 1;
  Simulation sim(options);
  RoomClient& first = sim.addApp("ana").shared<RoomClient>();
  RoomClient& second = sim.addApp("bia").shared<RoomClient>();
  first.connectUsingSettings();
  // The first client must hold the only place before the second asks for it.
  ASSERT_TRUE(sim.runUntil([&] { return first.isConnectedAndReady(); }, 2));
  second.connectUsingSettings();
  // Connecting leaves Disconnected at once, so this wait ends on the server's refusal and not on
  // the starting state.
  ASSERT_TRUE(sim.runUntil([&] { return second.state() == ClientState::Disconnected; }, 2));
  EXPECT_EQ(second.lastDisconnectCause(), DisconnectCause::ServerFull);
  EXPECT_EQ(second.lastDisconnectMessage(), "the server is full");
  first.disconnect();
  ASSERT_TRUE(sim.runUntil([&] { return first.state() == ClientState::Disconnected; }, 2));
  EXPECT_EQ(first.lastDisconnectMessage(), "") << "a connection the client ended carries no words of the server";
}

TEST_F(RoomClientTest, UnknownRegionDoesNotConnect) {
  RoomClient& a = device("ana");
  a.setFixedRegion("zz");
  // The refusal is immediate: no frame runs before the cause and the state are checked.
  EXPECT_FALSE(a.connectUsingSettings());
  EXPECT_EQ(a.lastDisconnectCause(), DisconnectCause::InvalidRegion);
  EXPECT_EQ(a.state(), ClientState::Disconnected);
}

TEST_F(RoomClientTest, ObjectsCreatedRightAfterASceneLoadLiveInTheNewScene) {
  RoomClient& a = device("ana");
  RoomClient& b = device("bia");
  App& appB = *sim.apps()[1];
  a.automaticallySyncScene = b.automaticallySyncScene = true;
  inRoom(a, "R");
  inRoom(b, "R");
  // The load and the creation follow each other within one frame. If bia created the object first
  // and loaded the scene afterwards, the load would sweep the object away.
  ASSERT_TRUE(a.loadScene("Course"));
  ASSERT_NE(a.instantiate("Caller", Vec3(0), maths::identity()), nullptr);
  ASSERT_TRUE(sim.runUntil([&] { return appB.scenes().activeName() == "Course"; }, 2));
  // Time for the creation to arrive after the scene change, and for a late load to do its damage
  // if there were one.
  sim.runFor(0.2);
  EXPECT_NE(appB.find("Caller"), nullptr);
}

TEST_F(RoomClientTest, StreamTypeErrorKeepsEarlierValuesAndSkipsTheRest) {
  RoomClient *a, *b;
  App& appB = pairInRoom(a, b);
  GameObject* mine = a->instantiate("Mismatched", Vec3(0), maths::identity());
  // Set after instantiate, so the 42 reaches the copy through the stream.
  mine->getComponent<Mismatched>()->a = 42;
  ASSERT_TRUE(sim.runUntil([&] { return appB.find("Mismatched") != nullptr; }, 2));
  sim.runFor(0.5);
  auto* copy = appB.find("Mismatched")->getComponent<Mismatched>();
  EXPECT_EQ(copy->a, 42);
  // The float sent was 1.5; a converting read would have left 1 here.
  EXPECT_EQ(copy->b, 0);
  EXPECT_FALSE(copy->getComponent<Later>()->ran);
  // Values are numbered from 1 across the stream: a is value 1, and the float in b's place is
  // value 2.
  EXPECT_TRUE(appB.log().contains("value 2: float found, int16 expected"));
}

TEST_F(RoomClientTest, OwnPropertyWritesApplyAtOnceNotifyOnTheEchoAndARefusalIsTakenBack) {
  // Keeps the changed keys in the order they are announced, with player properties marked by a
  // prefix so that one list holds both kinds.
  struct Counter : RoomCallbacks {
    std::vector<std::string> keys;
    void onRoomPropertiesChanged(const PropertyMap& changes) override {
      for (auto& [k, v] : changes) keys.push_back(k);
    }
    void onPlayerPropertiesChanged(const Player&, const PropertyMap& changes) override {
      for (auto& [k, v] : changes) keys.push_back("player " + k);
    }
  } heardA, heardB;
  RoomClient *a, *b;
  pairInRoom(a, b);
  a->addCallbacks(&heardA);
  b->addCallbacks(&heardB);
  const std::string invalidKey(65, 'k');  // longer than a name may be

  ASSERT_TRUE(a->setRoomProperties({{"StartTime", int32_t(5)}}));
  // The write is accepted here and applied locally; the refusal comes back from the server later.
  ASSERT_TRUE(a->setRoomProperties({{invalidKey, int32_t(1)}}));
  ASSERT_TRUE(a->setPlayerProperties({{"ready", true}}));
  EXPECT_EQ(a->room()->customProperties.at("StartTime"), Value(int32_t(5)));  // before any frame
  EXPECT_EQ(a->room()->customProperties.count(invalidKey), 1u);
  EXPECT_EQ(a->localPlayer().customProperties.at("ready"), Value(true));
  // No frame has run yet, so the values are in place but no echo has come to announce them.
  EXPECT_TRUE(heardA.keys.empty());
  EXPECT_EQ(b->room()->customProperties.count("StartTime"), 0u);

  // Two keys are due, StartTime and "player ready". The extra 0.2 s lets the refusal reach ana and
  // would expose a surplus notification.
  ASSERT_TRUE(sim.runUntil([&] { return heardB.keys.size() == 2; }, 2));
  sim.runFor(0.2);
  // The refused key is missing from the list: neither its write nor its removal is announced.
  EXPECT_EQ(heardA.keys, (std::vector<std::string>{"StartTime", "player ready"}));
  EXPECT_EQ(heardB.keys, heardA.keys);
  EXPECT_EQ(a->room()->customProperties, b->room()->customProperties);
  EXPECT_EQ(a->room()->customProperties.count(invalidKey), 0u);  // refused, so taken back
  EXPECT_EQ(a->room()->customProperties.at("StartTime"), Value(int32_t(5)));
  // The listeners are locals and die before the fixture's sim, so the clients must let go of them
  // first.
  a->removeCallbacks(&heardA);
  b->removeCallbacks(&heardB);
}

TEST_F(RoomClientTest, CallsWithWrongArgumentsAreNotRun) {
  RoomClient *a, *b;
  App& appB = pairInRoom(a, b);
  auto* view = a->instantiate("Caller", Vec3(0), maths::identity())->getComponent<NetworkView>();
  ASSERT_TRUE(sim.runUntil([&] { return appB.find("Caller") != nullptr; }, 2));
  view->call("Hit", CallTarget::Others, 2.5f);
  view->call("Hit", CallTarget::Others);
  view->call("Miss", CallTarget::Others);
  // The one valid call comes last and serves as a marker: calls run in order, so once "hit 9"
  // appears the three before it have been dealt with and their log lines are there.
  view->call("Hit", CallTarget::Others, int32_t(9));
  ASSERT_TRUE(sim.runUntil([&] { return appB.find("hit 9") != nullptr; }, 2));
  // The message is in bia's log but carries ana's view id, since both devices know the object by
  // the same number.
  EXPECT_TRUE(appB.log().contains("call 'Hit' on view " + std::to_string(view->viewId()) + " not run: argument 1: float found, int32 expected"));
  EXPECT_TRUE(appB.log().contains("not run: 0 arguments, 1 expected"));
  EXPECT_TRUE(appB.log().contains("call 'Miss' has no handler"));
}

}  // namespace
}  // namespace tarrow::net
