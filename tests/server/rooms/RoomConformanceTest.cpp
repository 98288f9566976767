// The room service as the game uses it, run unchanged over loopback and over ENet.
#include <gtest/gtest.h>

#include "platform/net/CountdownTimer.h"
#include "TestNetwork.h"

namespace tarrow::rooms::test {
namespace {

using net::ClientState;
using net::FailureCode;
using net::PropertyMap;
using net::RoomOptions;

// Plays the same room scenarios over the network that the test parameter selects, so a difference
// between transports shows up as a failing variant. A scenario gets its clients from connect or
// host, issues an operation, and then has net_ run until the outcome appears in a client's room
// state or event log. An accepted operation returns true before its result is known, which is why
// a wait follows nearly every call. What one client has seen says nothing about the others, so a
// test waits on each client it is about to inspect.
class RoomConformance : public ::testing::TestWithParam<std::string> {
 protected:
  // GTEST_SKIP returns from here with net_ still null; googletest then leaves out the test body,
  // so no scenario touches the missing network.
  void SetUp() override {
    if (GetParam() == "Region") {
      if (testRedisUrl(5).empty()) GTEST_SKIP() << "TARROW_TEST_REDIS is not set: no Redis for a region of nodes";
      net_ = makeRegionNetwork();
      return;
    }
    // Any string other than "Region" and "Loopback" ends up on ENet, with four shards for
    // "EnetSharded" and one otherwise, so a misspelt parameter would quietly run as plain ENet.
    net_ = GetParam() == "Loopback" ? makeLoopbackNetwork() : makeEnetNetwork(testLimits(), GetParam() == "EnetSharded" ? kShards : 1);
  }
  static constexpr int kShards = 4;

  Client connect(const std::string& name) { return net_->connect(name); }
  // Runs the network between looks at the condition. Tests wrap it in ASSERT_TRUE so that an
  // outcome that fails to arrive ends the test before later lines read a room that isn't there.
  bool until(const std::function<bool()>& condition, double timeout = 5.0) { return net_->runUntil(condition, timeout); }

  // A maxPlayers of 0 becomes 4, so a test can leave the options out but cannot ask for 0 through
  // this helper. The checks are EXPECT because googletest's ASSERT macros need a function
  // returning void; after a failure the client is still returned, without a room.
  Client host(const std::string& name, const std::string& room, RoomOptions options = {}) {
    Client c = connect(name);
    if (options.maxPlayers == 0) options.maxPlayers = 4;
    EXPECT_TRUE(c.room.createRoom(room, options));
    EXPECT_TRUE(until([&] { return c.room.inRoom(); })) << name << " creating " << room;
    return c;
  }
  // Waits for the joiner's own view alone; members already inside may not have heard of it yet,
  // hence seeCount. A failed ASSERT returns from this helper and not from the calling test. The
  // client must be outside a room, or the wait would be satisfied at once by the old one.
  void join(Client& c, const std::string& room) {
    ASSERT_TRUE(c.room.joinRoom(room));
    ASSERT_TRUE(until([&] { return c.room.inRoom(); })) << c.room.nickname() << " joining " << room;
  }
  /// ana hosts the room; bia and caio join it, in that order.
  std::vector<Client> threeIn(const std::string& room) {
    std::vector<Client> all{host("ana", room)};
    for (const char* name : {"bia", "caio"}) {
      all.push_back(connect(name));
      join(all.back(), room);
    }
    // The last join proves that caio is in, not that ana knows it. Without this wait, ana could
    // act on a player list that is still short.
    seeCount(all[0], 3);
    return all;
  }
  // Tests room() first because it may be null. The count includes inactive players whose place is
  // being kept, so it is not the number of members present.
  void seeCount(Client& c, int players) {
    ASSERT_TRUE(until([&] { return c.room.room() && c.room.room()->playerCount() == players; }));
  }

  std::unique_ptr<TestNetwork> net_;
};

TEST_P(RoomConformance, CreateJoinRandomJoinAndFullRoom) {
  RoomOptions options;
  // Three places, so ana, bia and caio fill the room and davi finds it full.
  options.maxPlayers = 3;
  options.customProperties = {{"mod", std::string("rankead")}, {"mapa", int32_t(2)}};
  Client a = host("ana", "Room 42", options);
  EXPECT_TRUE(a.events.has("roomCreated"));
  EXPECT_TRUE(a.room.isMasterClient());

  Client b = connect("bia");
  join(b, "Room 42");
  Client c = connect("caio");
  // "Room 42" is the one room in this test, which makes the outcome of a random join predictable.
  ASSERT_TRUE(c.room.joinRandomRoom());
  ASSERT_TRUE(until([&] { return c.room.inRoom(); }));
  EXPECT_EQ(c.room.room()->name, "Room 42");
  EXPECT_EQ(c.room.room()->customProperties.at("mod"), net::Value(std::string("rankead")));
  seeCount(a, 3);

  // Actor order, numbering from 0, the same list everywhere.
  std::vector<std::string> names;
  // Two numberings are in play: number is the position counted from 0, while actor numbers count
  // from 1. Caio has number 2 and is actor 3, which is why his arrival is logged as "playerEntered
  // 3".
  std::vector<int> numbers;
  for (const auto* p : c.room.playerList()) {
    names.push_back(p->nickname);
    numbers.push_back(p->number);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ana", "bia", "caio"}));
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
  // Compares ana's entry for caio with the actor number caio holds for himself, so the two clients
  // must agree.
  EXPECT_EQ(a.room.playerList()[2]->actorNumber, c.room.localActor());
  EXPECT_TRUE(a.events.has("playerEntered 2"));
  EXPECT_TRUE(a.events.has("playerEntered 3"));

  Client d = connect("davi");
  ASSERT_TRUE(d.room.joinRandomRoom());
  ASSERT_TRUE(until([&] { return d.events.has("randomFailed 5"); }));
  // A failed random join leaves the client on the master server, so davi can go on to the next
  // three attempts over the same connection.
  EXPECT_EQ(d.room.state(), ClientState::ConnectedToMasterServer);
  ASSERT_TRUE(d.room.joinRoom("Room 42"));
  ASSERT_TRUE(until([&] { return d.events.has("joinFailed 3"); }));  // full
  ASSERT_TRUE(d.room.joinRoom("Room 404"));
  ASSERT_TRUE(until([&] { return d.events.has("joinFailed 2"); }));  // no such room
  ASSERT_TRUE(d.room.createRoom("Room 42", {}));
  ASSERT_TRUE(until([&] { return d.events.has("createFailed 1"); }));  // name taken

  // Davi is counted although he is in no room: three members and one client outside give 4.
  ASSERT_TRUE(until([&] { return d.room.countOfPlayers() == 4; }, 8.0));
}

TEST_P(RoomConformance, ClosedAndInvisibleRooms) {
  struct Case {
    const char* name;
    bool visible, open;
    // Expected outcome of a random join and of a join by name. The invisible room has false and
    // true: it is passed over at random but can be entered by anyone who knows its name.
    bool randomFinds, nameJoins;
  };
  const Case cases[] = {
      {"open-visible", true, true, true, true},
      {"invisible", false, true, false, true},
      {"closed", true, false, false, false},
  };
  Client guest = connect("gil");
  // One guest goes through the cases while each case brings its own owner, so nothing from one
  // case may remain to influence the next.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RoomOptions options;
    options.isVisible = k.visible;
    options.isOpen = k.open;
    Client owner = host(std::string("owner-") + k.name, k.name, options);

    // The invisible case leaves "randomFailed 5" in the log. If it stayed there, the wait in the
    // closed case would end at once on that old line.
    guest.events.lines.clear();
    ASSERT_TRUE(guest.room.joinRandomRoom());
    // Accepts either outcome, so a wrong one is reported by the check below and not as a timeout.
    ASSERT_TRUE(until([&] { return guest.room.inRoom() || guest.events.has("randomFailed 5"); }));
    EXPECT_EQ(guest.room.inRoom(), k.randomFinds);
    if (guest.room.inRoom()) {
      guest.room.leaveRoom();
      // Leaving takes time as well; the join by name must start from the master server, not from a
      // room that is still being left.
      ASSERT_TRUE(until([&] { return guest.room.state() == ClientState::ConnectedToMasterServer; }));
    }
    ASSERT_TRUE(guest.room.joinRoom(k.name));
    ASSERT_TRUE(until([&] { return guest.room.inRoom() || guest.events.has("joinFailed 4"); }));
    EXPECT_EQ(guest.room.inRoom(), k.nameJoins);
    if (guest.room.inRoom()) {
      guest.room.leaveRoom();
      ASSERT_TRUE(until([&] { return guest.room.state() == ClientState::ConnectedToMasterServer; }));
    }
    // If this owner stayed, the open and visible room of the first case would still be there for
    // the random joins of the later cases, which expect to find nothing.
    owner.room.disconnect();
  }
}

TEST_P(RoomConformance, ClosingAndHidingARoomTakesItOutOfRandomJoin) {
  Client a = host("ana", "Room 1");
  ASSERT_TRUE(a.room.setRoomOpen(false));
  // Bia may try only after the closing has taken effect; a random join sent earlier could still
  // find the room open.
  ASSERT_TRUE(until([&] { return !a.room.room()->isOpen; }));
  Client b = connect("bia");
  ASSERT_TRUE(b.room.joinRandomRoom());
  ASSERT_TRUE(until([&] { return b.events.has("randomFailed 5"); }));
  ASSERT_TRUE(a.room.setRoomOpen(true));
  ASSERT_TRUE(a.room.setRoomVisible(false));
  // Waits for both changes. With the room open again, the next failed random join can be put down
  // to its being hidden.
  ASSERT_TRUE(until([&] { return a.room.room()->isOpen && !a.room.room()->isVisible; }));
  // Removes the first "randomFailed 5", which would otherwise satisfy the second wait.
  b.events.lines.clear();
  ASSERT_TRUE(b.room.joinRandomRoom());
  ASSERT_TRUE(until([&] { return b.events.has("randomFailed 5"); }));
  // Joining by name shows that the room really was reopened and that hiding it does not lock it.
  join(b, "Room 1");
}

TEST_P(RoomConformance, LobbyListsVisibleRoomsWithTheirListedProperties) {
  Client watcher = connect("walt");
  ASSERT_TRUE(watcher.room.joinLobby());
  ASSERT_TRUE(until([&] { return watcher.room.inLobby(); }));
  EXPECT_STREQ(watcher.room.stateName(), "JoinedLobby");

  // Three properties are set but two are named for the lobby. The exact comparison of maps further
  // down therefore fails if "secret" is sent along too.
  RoomOptions listed;
  listed.maxPlayers = 3;
  listed.customProperties = {{"mod", std::string("x1")}, {"mapa", int32_t(0)}, {"secret", std::string("s")}};
  listed.propertiesListedInLobby = {"mod", "mapa"};
  Client a = host("ana", "x1@7", listed);
  RoomOptions hidden;
  hidden.isVisible = false;
  // Not used again, but held to the end of the test so that the hidden room has a member while the
  // watcher's list is examined.
  [[maybe_unused]] Client b = host("bia", "ABCD", hidden);

  ASSERT_TRUE(until([&] { return watcher.room.roomList().count("x1@7") == 1; }));
  // A reference into the watcher's list, read in full before the network runs again, since running
  // it may change the list.
  const auto& entry = watcher.room.roomList().at("x1@7");
  EXPECT_EQ(entry.playerCount, 1);
  EXPECT_EQ(entry.maxPlayers, 3);
  EXPECT_EQ(entry.properties, (PropertyMap{{"mod", std::string("x1")}, {"mapa", int32_t(0)}}));
  net_->runFor(0.3);
  // Goes through every change received, not just the present list, so a hidden room that was
  // announced and withdrawn again would also be caught.
  for (const auto& change : watcher.events.roomListChanges) EXPECT_NE(change.name, "ABCD");

  a.room.setRoomOpen(false);
  // Closing is enough to take a room off the list, even though it is still visible.
  ASSERT_TRUE(until([&] { return watcher.room.roomList().empty(); }));
}

TEST_P(RoomConformance, PropertiesTravelWithTypesAndNotifyEveryone) {
  Client a = host("ana", "Props");
  Client b = connect("bia");
  // Set before joining, so these values travel with the join itself and ana has them as soon as
  // she sees bia.
  b.room.localPlayerProperties() = {{"verificado", std::string("sim")}, {"avatar", int32_t(7)}, {"status", std::string("vip")}};
  join(b, "Props");
  seeCount(a, 2);
  const net::Player* seen = a.room.room()->player(b.room.localActor());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->customProperties.at("avatar"), net::Value(int32_t(7)));
  EXPECT_EQ(seen->customProperties.at("verificado"), net::Value(std::string("sim")));

  // One update adds a key and removes another. The value true must arrive as a bool, because the
  // comparison is between typed values.
  ASSERT_TRUE(b.room.setPlayerProperties({{"IsPlayerReady", true}, {"verificado", net::Value()}}));
  std::string line = "playerProps " + std::to_string(b.room.localActor()) + " IsPlayerReady";
  // The sender gets the notification as well, so a client can treat its own changes and those of
  // others in the same way.
  ASSERT_TRUE(until([&] { return a.events.has(line) && b.events.has(line); }));
  // Looked up again after the network has run, not relying on the earlier pointer to show the new
  // state.
  seen = a.room.room()->player(b.room.localActor());
  EXPECT_EQ(seen->customProperties.at("IsPlayerReady"), net::Value(true));
  EXPECT_EQ(seen->customProperties.count("verificado"), 0u);  // a Null value removes the key

  ASSERT_TRUE(a.room.setRoomProperties({{"StartTime", int32_t(123456)}}));
  ASSERT_TRUE(until([&] { return a.events.has("roomProps StartTime") && b.events.has("roomProps StartTime"); }));
  EXPECT_EQ(b.room.room()->customProperties.at("StartTime"), net::Value(int32_t(123456)));
}

TEST_P(RoomConformance, MasterPassesToTheLowestActivePlayer) {
  auto all = threeIn("Lead");
  Client &a = all[0], &b = all[1], &c = all[2];
  EXPECT_FALSE(b.room.isMasterClient());

  a.room.leaveRoom();
  // Ana was actor 1; of the actors left, 2 and 3, the lower becomes master, so bia takes over.
  ASSERT_TRUE(until([&] { return b.room.isMasterClient(); }));
  // Caio learns of the change in his own time and gets his own wait. Bia's event can be checked
  // directly, because she already counts as master.
  ASSERT_TRUE(until([&] { return c.events.has("masterSwitched 2"); }));
  EXPECT_TRUE(b.events.has("masterSwitched 2"));
  EXPECT_EQ(c.room.masterClient()->nickname, "bia");
  ASSERT_TRUE(until([&] { return a.events.has("leftRoom") && a.room.state() == ClientState::ConnectedToMasterServer; }));
}

TEST_P(RoomConformance, MasterStaysWithItsHolderWhenALowerActorReturns) {
  RoomOptions options;
  // Long enough for ana's place, and with it actor number 1, to be waiting when she comes back.
  options.playerTtlMs = 5000;
  Client a = host("ana", "Stay", options);
  Client b = connect("bia");
  join(b, "Stay");
  Client c = connect("caio");
  join(c, "Stay");
  seeCount(a, 3);

  a.room.leaveRoom(/*becomeInactive=*/true);
  ASSERT_TRUE(until([&] { return b.room.isMasterClient() && c.events.has("masterSwitched 2"); }));
  ASSERT_TRUE(until([&] { return a.room.state() == ClientState::ConnectedToMasterServer; }));
  join(a, "Stay");
  // The returning player has a lower number than the master, 1 against 2. This is the situation
  // the rest of the test depends on.
  EXPECT_EQ(a.room.localActor(), 1);
  // Another departure gives the clients a reason to work out the master again; choosing the lowest
  // number at this point would wrongly hand the role to ana.
  c.room.leaveRoom();
  ASSERT_TRUE(until([&] { return a.room.room()->playerCount() == 2 && b.room.room()->playerCount() == 2; }));
  // Time for an unwanted switch to arrive, since the checks below are about something that must
  // not happen.
  net_->runFor(0.2);
  EXPECT_TRUE(b.room.isMasterClient());
  EXPECT_EQ(a.room.masterClient()->actorNumber, 2);
  EXPECT_FALSE(b.events.has("masterSwitched 1"));
}

TEST_P(RoomConformance, MasterExpelsAPlayer) {
  auto all = threeIn("Kick");
  Client &a = all[0], &b = all[1], &c = all[2];

  EXPECT_FALSE(a.room.expel(b.room.localActor()));  // the permission is off by default
  // The permission is held by each client for itself: setting it on caio neither makes him master
  // nor allows ana to expel, so she has to set her own.
  c.room.setMasterMayExpel(true);
  EXPECT_FALSE(c.room.expel(b.room.localActor()));  // not the master
  a.room.setMasterMayExpel(true);
  // Kept beforehand, because bia is no longer in the room when the expected "playerLeft" line is
  // put together.
  int bActor = b.room.localActor();
  ASSERT_TRUE(a.room.expel(bActor));
  // The expelled client sees an ordinary departure: the same event as after leaveRoom, and it
  // stays connected to the master server.
  ASSERT_TRUE(until([&] { return b.events.has("leftRoom"); }));
  EXPECT_EQ(b.room.state(), ClientState::ConnectedToMasterServer);
  std::string left = "playerLeft " + std::to_string(bActor);
  ASSERT_TRUE(until([&] { return a.events.has(left) && c.events.has(left); }));
  EXPECT_EQ(c.room.room()->playerCount(), 2);
}

TEST_P(RoomConformance, LateJoinerGetsObjectsAndOnlyBufferedCalls) {
  Client a = host("ana", "Calls");
  Client b = connect("bia");
  join(b, "Calls");
  // The unbuffered call below reaches members present at that moment, so bia has to be in before
  // it is made.
  seeCount(a, 2);
  GameObject* obj = a.room.instantiate("Runner", Vec3(1, 2, 3), maths::identity());
  ASSERT_NE(obj, nullptr);
  auto* view = obj->getComponent<net::NetworkView>();
  EXPECT_TRUE(view->isMine());
  // Three calls that differ in target. Bia, who is present, should get all three; a later joiner
  // gets the two buffered ones, Hit 7 and Ping, without Hit 8.
  view->call("Hit", net::CallTarget::AllBuffered, int32_t(7), Vec3(1, 2, 3), std::string("go"));
  view->call("Hit", net::CallTarget::Others, int32_t(8), Vec3(0, 0, 0), std::string("once"));
  view->call("Ping", net::CallTarget::OthersBuffered, true);
  Runner* mine = obj->getComponent<Runner>();
  ASSERT_EQ(mine->calls.size(), 1u);  // "All" runs at once on the sender; "Others" does not
  EXPECT_EQ(mine->calls[0], "Hit 7 (1, 2, 3) go from 1");

  ASSERT_TRUE(until([&] { return runners(b.app).size() == 1 && runners(b.app)[0]->calls.size() == 3; }));
  EXPECT_EQ(runners(b.app)[0]->calls,
            (std::vector<std::string>{"Hit 7 (1, 2, 3) go from 1", "Hit 8 (0, 0, 0) once from 1", "Ping loud"}));
  EXPECT_FALSE(runners(b.app)[0]->view()->isMine());
  EXPECT_EQ(runners(b.app)[0]->view()->ownerActor(), a.room.localActor());
  EXPECT_EQ(runners(b.app)[0]->transform().position(), Vec3(1, 2, 3));
  // Two entries for three calls, because Ping does not record whether it came from the master.
  EXPECT_EQ(runners(b.app)[0]->hitsFromMaster, (std::vector<bool>{true, true}));  // ana is the master
  // A call on another member's object is dropped by every receiver; the owner's own goes on.
  runners(b.app)[0]->view()->call("Hit", net::CallTarget::All, int32_t(9), Vec3(0), std::string("guest"));
  // Doubles as a marker: once Hit 10 is bia's fourth call, a Hit 9 that had run on her copy would
  // already show as an extra entry.
  view->call("Hit", net::CallTarget::Others, int32_t(10), Vec3(0), std::string("owner"));
  ASSERT_TRUE(until([&] { return runners(b.app)[0]->calls.size() == 4; }));
  EXPECT_EQ(runners(b.app)[0]->calls.back(), "Hit 10 (0, 0, 0) owner from 1") << "not even the guest's own copy runs it";
  net_->runFor(0.2);
  EXPECT_EQ(mine->calls.size(), 1u) << "the owner never runs the guest's call";

  Client c = connect("caio");
  join(c, "Calls");
  ASSERT_TRUE(until([&] { return runners(c.app).size() == 1 && runners(c.app)[0]->calls.size() == 2; }));
  // The wait above ends at two calls. The extra time lets a wrongly replayed Hit 8 or Hit 10 show
  // up.
  net_->runFor(0.2);
  EXPECT_EQ(runners(c.app)[0]->calls, (std::vector<std::string>{"Hit 7 (1, 2, 3) go from 1", "Ping loud"}));

  // The creator's objects leave with it.
  a.room.leaveRoom();
  // Checked on the late joiner too, whose copy came from the replay and not from the original
  // creation.
  ASSERT_TRUE(until([&] { return runners(b.app).empty() && runners(c.app).empty(); }));
}

TEST_P(RoomConformance, CallsMadeWhileAnObjectIsCreatedReachMembersAndLateJoiners) {
  Client a = host("ana", "Hooks");
  Client b = connect("bia");
  join(b, "Hooks");
  seeCount(a, 2);
  // The object makes its calls from its own start-up hooks, so they must not overtake or lose the
  // creation that receivers need first.
  ASSERT_NE(a.room.instantiate("Announcer", Vec3(0), maths::identity()), nullptr);
  const std::vector<std::string> all{"Awake", "OnEnable", "Start"};
  // Returns an empty list unless exactly one Announcer exists, so a missing object and a
  // duplicated one both fail the comparison.
  auto heard = [](Client& c) {
    auto found = c.app.findObjectsOfType<Announcer>();
    return found.size() == 1 ? found[0]->heard : std::vector<std::string>{};
  };
  ASSERT_TRUE(until([&] { return heard(b) == all; }));
  EXPECT_EQ(heard(a), all);

  Client c = connect("caio");
  join(c, "Hooks");
  ASSERT_TRUE(until([&] { return heard(c) == all; }));
  net_->runFor(0.2);
  // Bia is checked again because the replay meant for caio must not make her hear the three calls
  // a second time.
  EXPECT_EQ(heard(b), all);
  EXPECT_EQ(heard(c), all);
}

TEST_P(RoomConformance, CallNamesStartAfreshOnEveryConnection) {
  // Each side numbers "Hit" on its first connection; after both connect again, those numbers
  // mean nothing to the server's new sessions, so the name must travel again both ways.
  Client a = host("ana", "Names");
  Client b = connect("bia");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {
      a.room.disconnect();
      b.room.disconnect();
      ASSERT_TRUE(until([&] { return a.room.state() == ClientState::Disconnected && b.room.state() == ClientState::Disconnected; }));
      ASSERT_TRUE(a.room.reconnect());
      ASSERT_TRUE(b.room.reconnect());
      ASSERT_TRUE(until([&] {
        return a.room.state() == ClientState::ConnectedToMasterServer && b.room.state() == ClientState::ConnectedToMasterServer;
      }));
      // The room is made anew under the same name; if the old one had outlived its members, this
      // would fail as a name already taken.
      ASSERT_TRUE(a.room.createRoom("Names", {}));
      ASSERT_TRUE(until([&] { return a.room.inRoom(); }));
    }
    join(b, "Names");
    seeCount(a, 2);
    // Both members create an object so that the method name has to travel in each direction.
    ASSERT_NE(a.room.instantiate("Runner", Vec3(0), maths::identity()), nullptr);
    ASSERT_NE(b.room.instantiate("Runner", Vec3(0), maths::identity()), nullptr);
    // Exactly two on each side, so in the second round this also requires the first round's
    // objects to be gone.
    ASSERT_TRUE(until([&] { return runners(a.app).size() == 2 && runners(b.app).size() == 2; }));
    // Each side calls on its own object, since receivers drop calls on an object the caller does
    // not own. The round number tells the two rounds apart.
    for (Client* c : {&a, &b})
      for (Runner* r : runners(c->app))
        if (r->view()->isMine()) r->view()->call("Hit", net::CallTarget::Others, int32_t(round), Vec3(0), std::string("n"));
    auto heard = [&](Client& c) {
      for (Runner* r : runners(c.app))
        if (!r->view()->isMine()) return r->calls;
      return std::vector<std::string>{};
    };
    auto from = [&](Client& caller) {
      return "Hit " + std::to_string(round) + " (0, 0, 0) n from " + std::to_string(caller.room.localActor());
    };
    ASSERT_TRUE(until([&] { return heard(a).size() == 1 && heard(b).size() == 1; }));
    EXPECT_EQ(heard(b)[0], from(a));
    EXPECT_EQ(heard(a)[0], from(b));
    // A number the other side cannot resolve would cost the sender its connection, so staying
    // connected is part of the result.
    EXPECT_TRUE(a.room.isConnected() && b.room.isConnected());
  }
}

TEST_P(RoomConformance, StreamCarriesOrderedTypedValues) {
  Client a = host("ana", "Stream");
  Client b = connect("bia");
  join(b, "Stream");
  GameObject* obj = a.room.instantiate("Runner", Vec3(0), maths::identity());
  Runner* mine = obj->getComponent<Runner>();
  // Mixes negative and large numbers, an unset optional and an empty string inside a list, so a
  // value that is skipped or misread shifts those after it and breaks the comparison.
  mine->state = StreamSample{-12, 70000, 1.5f, 2.25, true, 200, "nome", std::nullopt, Vec3(4, 5, 6),
                             maths::fromEuler(Vec3(0, 90, 0)), {"a", "", "c"}};
  ASSERT_TRUE(until([&] { return runners(b.app).size() == 1 && runners(b.app)[0]->updatesRead >= 3; }));
  Runner* copy = runners(b.app)[0];
  EXPECT_EQ(copy->state, mine->state);
  EXPECT_EQ(copy->lastSender, a.room.localActor());
  // A value cannot be sent after it was read; the 0.05 allows for the two clients' estimates of
  // server time differing slightly.
  EXPECT_LE(copy->lastSentServerTime, b.room.serverTime() + 0.05);
  EXPECT_GT(copy->lastSentServerTime, b.room.serverTime() - 1.0);

  // Both fields change before the network runs again, so they leave in the same update. That is
  // why number can be checked as soon as maybe has arrived.
  mine->state.maybe = "present";
  mine->state.number = -1;
  ASSERT_TRUE(until([&] { return copy->state.maybe == std::optional<std::string>("present"); }));
  EXPECT_EQ(copy->state.number, -1);

  mine->silent = true;  // a write of nothing sends nothing
  // Lets updates already on their way land before the count is taken; otherwise they would look
  // like new ones.
  net_->runFor(0.3);
  int before = copy->updatesRead;
  net_->runFor(0.5);
  EXPECT_EQ(copy->updatesRead, before);
}

// Each member's calls reach every other member complete and in the order they were made,
// whichever transport shard each connection arrived on.
TEST_P(RoomConformance, EveryMembersCallsArriveInOrderAtEveryOtherMember) {
  RoomOptions options;
  options.maxPlayers = 8;
  std::vector<Client> all{host("m0", "Order", options)};
  for (int i = 1; i < 8; ++i) {
    all.push_back(connect("m" + std::to_string(i)));
    join(all.back(), "Order");
  }
  seeCount(all[0], 8);
  // Each member's own view, in the order of the clients, used below to make the calls.
  std::vector<net::NetworkView*> views;
  for (auto& c : all) {
    GameObject* obj = c.room.instantiate("Runner", Vec3(0), maths::identity());
    ASSERT_NE(obj, nullptr);
    views.push_back(obj->getComponent<net::NetworkView>());
  }
  // True once each client has one object per member and each foreign copy has run at least the
  // given number of calls. With 0 it tests for the objects alone.
  auto everyoneSees = [&](size_t calls) {
    for (auto& c : all) {
      auto found = runners(c.app);
      if (found.size() != all.size()) return false;
      for (Runner* r : found)
        if (!r->view()->isMine() && r->calls.size() < calls) return false;
    }
    return true;
  };
  ASSERT_TRUE(until([&] { return everyoneSees(0); }));
  constexpr int kCalls = 20;
  // Members take turns, call 1 from each and then call 2, so the streams of calls are interleaved
  // on their way through the server.
  for (int k = 1; k <= kCalls; ++k)
    for (auto* view : views) view->call("Hit", net::CallTarget::Others, int32_t(k), Vec3(0), std::string("n"));
  ASSERT_TRUE(until([&] { return everyoneSees(kCalls); }, 10.0));
  // The wait accepts more calls than asked for; this leaves time for duplicates, which the exact
  // list comparison then reports.
  net_->runFor(0.1);
  for (auto& c : all)
    for (Runner* r : runners(c.app)) {
      if (r->view()->isMine()) continue;
      // The order is checked for one caller at a time; how the calls of different members mix is
      // left open.
      std::vector<std::string> expected;
      for (int k = 1; k <= kCalls; ++k) expected.push_back("Hit " + std::to_string(k) + " (0, 0, 0) n from " + std::to_string(r->view()->ownerActor()));
      EXPECT_EQ(r->calls, expected) << c.room.nickname() << " hearing actor " << r->view()->ownerActor();
    }
  auto shards = net_->connectionsPerShard();
  // With several shards, at least two must hold connections, or the order across shards has not
  // been tested at all. Networks with fewer than two entries skip this.
  if (shards.size() > 1) { EXPECT_GE(std::count_if(shards.begin(), shards.end(), [](int n) { return n > 0; }), 2) << "all on one shard"; }
}

TEST_P(RoomConformance, SceneFollowsTheMasterAlsoForLateJoiners) {
  Client a = host("ana", "Scenes");
  Client b = connect("bia");
  join(b, "Scenes");
  a.room.automaticallySyncScene = b.room.automaticallySyncScene = true;
  ASSERT_TRUE(a.room.loadScene("Course"));
  ASSERT_TRUE(until([&] { return a.app.scenes().activeName() == "Course" && b.app.scenes().activeName() == "Course"; }));

  auto* aClock = a.app.find("Manager")->getComponent<MatchClock>();
  auto* bClock = b.app.find("Manager")->getComponent<MatchClock>();
  EXPECT_TRUE(aClock->getComponent<net::NetworkView>()->isMine());  // placed in the scene: the master's
  EXPECT_FALSE(bClock->getComponent<net::NetworkView>()->isMine());
  ASSERT_TRUE(until([&] { return b.app.find("Manager")->getComponent<MatchClock>()->clock > 0.2; }));

  Client c = connect("caio");
  // Set before joining, so that the room's present scene is followed on entry; no further
  // loadScene comes to trigger it.
  c.room.automaticallySyncScene = true;
  join(c, "Scenes");
  ASSERT_TRUE(until([&] { return c.app.scenes().activeName() == "Course"; }));

  // A scene loaded by someone who is not the master stays on that device.
  ASSERT_TRUE(b.room.loadScene("Menu"));
  ASSERT_TRUE(until([&] { return b.app.scenes().activeName() == "Menu"; }));
  // Gives a scene change that wrongly spread time to reach ana and caio.
  net_->runFor(0.3);
  EXPECT_EQ(a.app.scenes().activeName(), "Course");
  EXPECT_EQ(c.app.scenes().activeName(), "Course");
}

TEST_P(RoomConformance, CountdownExpiresOnceAndAtOnceForLateJoiners) {
  Client a = host("ana", "Count");
  Client b = connect("bia");
  join(b, "Count");
  // The timer is a local object on each client, not one made through the room. What the timers
  // share is the StartTime room property.
  auto addTimer = [](Client& c) {
    auto* t = c.app.createObject("Countdown")->addComponent<net::CountdownTimer>();
    t->countdownSeconds = 0.5;
    return t;
  };
  auto* ta = addTimer(a);
  auto* tb = addTimer(b);
  int expiredA = 0, expiredB = 0;
  ta->expired.addListener([&] { ++expiredA; });
  tb->expired.addListener([&] { ++expiredB; });
  net_->runFor(0.1);
  EXPECT_FALSE(tb->isRunning());

  // One server timestamp is the common start, so the clients count down to the same moment without
  // sending each other anything more.
  ASSERT_TRUE(a.room.setRoomProperties({{"StartTime", a.room.serverTimestamp()}}));
  ASSERT_TRUE(until([&] { return tb->isRunning(); }));
  EXPECT_GT(tb->remainingSeconds(), 0.0);
  ASSERT_TRUE(until([&] { return expiredA == 1 && expiredB == 1; }));
  EXPECT_FALSE(tb->isRunning());
  EXPECT_EQ(tb->text(), "");
  // Another stretch after the end, to catch a timer that expires a second time.
  net_->runFor(0.3);
  EXPECT_EQ(expiredA, 1);
  EXPECT_EQ(expiredB, 1);

  Client c = connect("caio");
  join(c, "Count");
  auto* tc = addTimer(c);
  int expiredC = 0;
  // Attached after the timer already exists, which works as long as a countdown that is already
  // over reports its end while the network runs and not inside addComponent.
  tc->expired.addListener([&] { ++expiredC; });
  ASSERT_TRUE(until([&] { return expiredC == 1; }, 1.0));
  net_->runFor(0.2);
  EXPECT_EQ(expiredC, 1);
}

TEST_P(RoomConformance, FriendLookupReportsOnlineStateAndRoom) {
  Client a = host("ana", "Friends Room");
  [[maybe_unused]] Client b = connect("bia");
  Client c = connect("caio");
  ASSERT_TRUE(c.room.findFriends({"ana-id", "bia-id", "nobody", "", "&null"}));
  ASSERT_TRUE(until([&] { return c.events.has("friendList"); }));
  // One answer for each id asked, in the order asked, including ids that belong to nobody online;
  // callers can match them by position.
  ASSERT_EQ(c.events.friends.size(), 5u);
  EXPECT_EQ(c.events.friends[0], (net::FriendInfo{"ana-id", true, "Friends Room"}));
  EXPECT_EQ(c.events.friends[1], (net::FriendInfo{"bia-id", true, ""}));
  EXPECT_EQ(c.events.friends[2], (net::FriendInfo{"nobody", false, ""}));
  EXPECT_EQ(c.events.friends[3], (net::FriendInfo{"", false, ""}));
  EXPECT_EQ(c.events.friends[4], (net::FriendInfo{"&null", false, ""}));
  EXPECT_FALSE(a.room.findFriends({"bia-id"}));  // not from inside a room
}

TEST_P(RoomConformance, InactivePlayerKeepsItsPlaceUntilTheTimeToLive) {
  RoomOptions options;
  // Two places, so ana and bia fill the room and a kept place is enough to turn caio away.
  options.maxPlayers = 2;
  options.playerTtlMs = 600;
  Client a = host("ana", "TTL", options);
  Client b = connect("bia");
  join(b, "TTL");
  int bActor = b.room.localActor();
  b.room.leaveRoom(/*becomeInactive=*/true);
  ASSERT_TRUE(until([&] { return a.events.has("playerLeft " + std::to_string(bActor) + " inactive"); }));
  EXPECT_EQ(a.room.room()->playerCount(), 2);  // the place is kept
  Client c = connect("caio");
  ASSERT_TRUE(c.room.joinRoom("TTL"));
  // Must arrive within the 600 ms that bia's place is kept, as must her return below; a much
  // slower run would find the place free.
  ASSERT_TRUE(until([&] { return c.events.has("joinFailed 3"); }));  // still full

  ASSERT_TRUE(until([&] { return b.room.state() == ClientState::ConnectedToMasterServer; }));
  join(b, "TTL");
  EXPECT_EQ(b.room.localActor(), bActor);  // the same player comes back
  b.room.leaveRoom(true);
  // The active count drops to 1 while playerCount stays at 2; the difference is bia's kept place.
  ASSERT_TRUE(until([&] { return a.room.room()->activePlayerCount() == 1; }));
  EXPECT_EQ(a.room.room()->playerCount(), 2);
  // Cleared so that the "playerLeft" line checked below can come only from the place running out,
  // not from the departures before it.
  a.events.lines.clear();
  ASSERT_TRUE(until([&] { return a.room.room()->playerCount() == 1; }, 3.0));
  EXPECT_TRUE(a.events.has("playerLeft " + std::to_string(bActor))) << "the end of the kept place is told";
}

TEST_P(RoomConformance, ReconnectAfterTheServerRestarts) {
  Client a = host("ana", "Before");
  net_->restartServer();
  // Allows more time than usual, since a client may have to notice the silence by itself if no
  // word of the shutdown reaches it.
  ASSERT_TRUE(until([&] { return a.room.state() == ClientState::Disconnected; }, 15.0));
  EXPECT_TRUE(a.events.has("leftRoom"));
  EXPECT_TRUE(a.events.cause == net::DisconnectCause::ServerShutdown ||
              a.events.cause == net::DisconnectCause::ConnectionLost);
  ASSERT_TRUE(a.room.reconnect());
  ASSERT_TRUE(until([&] { return a.room.state() == ClientState::ConnectedToMasterServer; }, 10.0));
  // The same name must be free again; a room left over from before the restart would make this
  // fail.
  ASSERT_TRUE(a.room.createRoom("Before", {}));
  ASSERT_TRUE(until([&] { return a.room.inRoom(); }));
}

// The strings serve twice: SetUp chooses the network by them and googletest puts them in the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Transports, RoomConformance, ::testing::Values("Loopback", "Enet", "EnetSharded", "Region"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarrow::rooms::test
