// What only a region of room-server nodes has: names claimed once over all nodes, joins sent
// to the node that holds the room with a seat kept there, nodes that die, and Redis going
// away under a running region. The room service's own rules over a region are the
// conformance suite's ("Region").
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fixtures/RoomsProcess.h"
#include "server/redis/RedisPool.h"
#include "server/rooms/MetricsEndpoint.h"
#include "TestNetwork.h"

namespace tarrow::rooms::test {
namespace {

using net::ClientState;
using net::RoomOptions;

/// Two directories of one region that no core reads: the test asks and hears directly.
struct BareDirectories {
  explicit BareDirectories(int seatTtlMs = 10000) : region(uniqueRegion("bare")), logX("x"), logY("y") {
    for (auto [name, log] : {std::pair{"x", &logX}, std::pair{"y", &logY}}) {
      // The addresses are only data handed back in answers; no test connects to them. A beat every
      // 200 ms against a node lifetime of 1000 ms leaves room for a few late beats.
      DirectoryOptions o{.url = testRedisUrl(6), .region = region, .node = name,
                         .publicAddress = std::string("10.0.0.") + (name[0] == 'x' ? "1" : "2") + ":5055",
                         .heartbeatMs = 200, .nodeTtlMs = 1000, .seatTtlMs = seatTtlMs};
      std::string error;
      nodes.push_back(RoomDirectory::create(o, *log, error));
      EXPECT_TRUE(nodes.back()) << error;
      // Started with an empty argument: answers are collected by polling takeAnswers in wait().
      nodes.back()->start({});
      EXPECT_TRUE(nodes.back()->waitUntilUp(std::chrono::seconds(5)));
    }
  }
  /// Asks and waits for the answer.
  RegionAnswer ask(size_t node, RegionAsk a) {
    // One counter numbers the questions to both nodes, so a ticket identifies its answer whichever
    // node gives it.
    a.ticket = ++tickets;
    a.appVersion = "1.0";
    nodes[node]->ask(a);
    return wait(node, a.ticket);
  }
  // Polls one node for up to five seconds. Each answer that turns up is filed in heard by its
  // ticket, so one that belongs to another question is kept for a later wait. On a timeout the
  // test is marked failed, but it goes on with a default answer.
  RegionAnswer wait(size_t node, uint64_t ticket) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      for (auto& answer : nodes[node]->takeAnswers()) heard[answer.ticket] = answer;
      if (heard.count(ticket)) return heard[ticket];
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no answer to question " << ticket;
    return {};
  }
  // The entry already counts its creator as one player, so a claim of size 2 leaves one free place
  // and size 3 leaves two.
  static RegionAsk claim(const std::string& name, int size) {
    return RegionAsk{.kind = RegionAsk::Kind::ClaimName,
                     .entry = RegionRoom{.name = name, .appVersion = "1.0", .players = 1, .maxPlayers = size}};
  }
  // More than a lookup: a successful answer also reserves a seat for the user and carries the
  // token that TakeSeat needs.
  static RegionAsk find(const std::string& name, const std::string& user) {
    return RegionAsk{.kind = RegionAsk::Kind::FindRoom, .userId = user, .room = name};
  }

  std::string region;
  // Declared before nodes, so they are destroyed after the directories that were created with
  // them.
  Log logX, logY;
  std::vector<std::unique_ptr<RoomDirectory>> nodes;
  uint64_t tickets = 0;
  std::map<uint64_t, RegionAnswer> heard;
};

// Gives each test a running region on Redis database 6, where node 0 is A and node 1 is B. Clients
// act only while the network is stepped, so tests issue requests and then call until() to let the
// answers come in.
class Region : public ::testing::Test {
 protected:
  // A skip here also keeps the test body from running, so no test touches net_ while it is null.
  void SetUp() override {
    if (testRedisUrl(6).empty()) GTEST_SKIP() << "TARROW_TEST_REDIS is not set: no Redis for a region of nodes";
    net_ = std::make_unique<RegionNetwork>(testLimits(), testRedisUrl(6));
  }
  bool until(const std::function<bool()>& condition, double timeout = 5.0) { return net_->runUntil(condition, timeout); }
  // Connects a player to the given node and puts it in a room of its own making. Failures are
  // recorded without ending the test, so the returned client may be outside the room.
  Client host(size_t node, const std::string& name, const std::string& room, int size) {
    Client c = net_->connectTo(node, name);
    RoomOptions options;
    options.maxPlayers = size;
    EXPECT_TRUE(c.room.createRoom(room, options));
    EXPECT_TRUE(until([&] { return c.room.inRoom(); })) << name << " creating " << room;
    return c;
  }

  std::unique_ptr<RegionNetwork> net_;
};

// Races the same claim twice over: first between bare directories, twenty names in a row, then
// between two game clients. Either way there must be one winner and one loser.
TEST_F(Region, ANameClaimedOnTwoNodesAtTheSameInstantGoesToOneOfThem) {
  BareDirectories d;
  for (int i = 0; i < 20; ++i) {
    std::string name = "Sala " + std::to_string(i);
    // Both claims are built in full before either is sent, and the tickets are drawn by hand
    // because BareDirectories::ask would wait for the first answer before the second claim left.
    RegionAsk onX = BareDirectories::claim(name, 4), onY = onX;
    onX.ticket = ++d.tickets;
    onY.ticket = ++d.tickets;
    // Both directory threads go for the name together.
    d.nodes[0]->ask(onX);
    d.nodes[1]->ask(onY);
    RegionAnswer x = d.wait(0, onX.ticket), y = d.wait(1, onY.ticket);
    // Unequal results mean one claim won and the other lost; two wins or two refusals both fail.
    // The next check picks the loser: if x won, it reads y's code.
    EXPECT_NE(x.ok, y.ok) << name;
    EXPECT_EQ((x.ok ? y : x).code, net::FailureCode::RoomExists) << name;
  }

  // As the game sees it: two players creating one room name on two nodes in the same frame.
  Client ana = net_->connectTo(0, "ana");
  Client bia = net_->connectTo(1, "bia");
  // Both requests are made before the network is stepped again, so neither player has an answer
  // when the other asks.
  ASSERT_TRUE(ana.room.createRoom("Sala", {}));
  ASSERT_TRUE(bia.room.createRoom("Sala", {}));
  // The winner ends in the room and the loser back at the master server, so the wait asks only
  // that both are ready and no longer joining.
  ASSERT_TRUE(until([&] { return ana.room.isConnectedAndReady() && bia.room.isConnectedAndReady() &&
                                 ana.room.state() != ClientState::Joining && bia.room.state() != ClientState::Joining; }));
  EXPECT_EQ(ana.events.count("roomCreated") + bia.events.count("roomCreated"), 1u);
  // The number in an event line is the failure code's integer value.
  EXPECT_EQ(ana.events.count("createFailed 1") + bia.events.count("createFailed 1"), 1u);
}

// Ana's room on node A has three places. Bia joins it by name and caio at random, both from node
// B, which fills it; davi, also on B, is then refused and stays where he is.
TEST_F(Region, AJoinOnAnotherNodeIsSentToTheRoomsNodeAndTheGameSeesOneJoin) {
  Client ana = host(0, "ana", "Sala", 3);
  Client bia = net_->connectTo(1, "bia");
  Client caio = net_->connectTo(1, "caio");
  Client davi = net_->connectTo(1, "davi");

  ASSERT_TRUE(bia.room.joinRoom("Sala"));
  ASSERT_TRUE(until([&] { return bia.room.inRoom(); }));
  ASSERT_TRUE(caio.room.joinRandomRoom());
  ASSERT_TRUE(until([&] { return caio.room.inRoom(); }));
  EXPECT_EQ(caio.room.room()->name, "Sala");
  // Waits for ana's own view of the room to reach three, since the joiners can be inside before
  // she has heard of them.
  ASSERT_TRUE(until([&] { return ana.room.room()->playerCount() == 3; }));
  // Only davi is left on B; B sent the other two over.
  ASSERT_TRUE(until([&] {
    ServerStats a = net_->node(0).host->stats(), b = net_->node(1).host->stats();
    return a.playersInRooms == 3 && b.connections == 1 && b.redirects == 2;
  }));
  // The hop to the other node is the room client's own business.
  for (const char* line : {"connected", "connectedToMaster", "joinedRoom"}) EXPECT_EQ(bia.events.count(line), 1u) << line;
  EXPECT_FALSE(bia.events.has("disconnected"));

  ASSERT_TRUE(davi.room.joinRoom("Sala"));
  ASSERT_TRUE(until([&] { return davi.events.has("joinFailed 3"); }));  // full, as on one server
  // Davi asks on node B about players who are now on A. The answers are read in the order of the
  // question: bia, ana, then an id nobody uses.
  ASSERT_TRUE(davi.room.findFriends({"bia-id", "ana-id", "nobody"}));
  ASSERT_TRUE(until([&] { return davi.events.has("friendList"); }));
  ASSERT_EQ(davi.events.friends.size(), 3u);
  EXPECT_TRUE(davi.events.friends[0].online);
  EXPECT_EQ(davi.events.friends[0].room, "Sala");
  EXPECT_EQ(davi.events.friends[1].room, "Sala");
  EXPECT_FALSE(davi.events.friends[2].online);

  // Out of the room, the player is served by the node it was sent to.
  ASSERT_TRUE(bia.room.leaveRoom());
  ASSERT_TRUE(until([&] { return bia.room.state() == ClientState::ConnectedToMasterServer; }));
  ASSERT_TRUE(bia.room.createRoom("Outra", {}));
  ASSERT_TRUE(until([&] { return bia.room.inRoom(); }));
}

// Ana holds one of the two places, and both joins are sent before the network is stepped, so node
// B has two requests for a single seat.
TEST_F(Region, TwoPlayersAfterTheLastSeatFromAnotherNodeGetOneSeat) {
  Client ana = host(0, "ana", "Duelo", 2);
  Client bia = net_->connectTo(1, "bia");
  Client caio = net_->connectTo(1, "caio");
  ASSERT_TRUE(bia.room.joinRoom("Duelo"));
  ASSERT_TRUE(caio.room.joinRoom("Duelo"));
  ASSERT_TRUE(until([&] { return bia.room.state() != ClientState::Joining && caio.room.state() != ClientState::Joining; }));
  // Unequal means one is in and the other is not.
  EXPECT_NE(bia.room.inRoom(), caio.room.inRoom());
  EXPECT_EQ(bia.events.count("joinFailed 3") + caio.events.count("joinFailed 3"), 1u);
  EXPECT_EQ(ana.room.room()->playerCount(), 2);
}

// The room has two places and bia's stays hers while she is away. Caio must be refused as if it
// were full, yet bia must get through the same node B and back into her old place.
TEST_F(Region, AnInactivePlayerTakesItsKeptPlaceBackThroughAnotherNode) {
  Client ana = net_->connectTo(0, "ana");
  RoomOptions options;
  options.maxPlayers = 2;
  // Must outlast the steps between bia's disconnect and her return, or her place would be given up
  // first.
  options.playerTtlMs = 20000;
  ASSERT_TRUE(ana.room.createRoom("Volta", options));
  ASSERT_TRUE(until([&] { return ana.room.inRoom(); }));
  Client bia = net_->connectTo(1, "bia");
  ASSERT_TRUE(bia.room.joinRoom("Volta"));
  ASSERT_TRUE(until([&] { return bia.room.inRoom(); }));

  // bia's link drops; her place waits for her, so the room still counts two.
  bia.room.disconnect();
  // Waiting for ana's event as well shows that the room has already marked bia inactive before
  // caio tries to get in.
  ASSERT_TRUE(until([&] { return bia.room.state() == ClientState::Disconnected && ana.events.has("playerLeft 2 inactive"); }));
  Client caio = net_->connectTo(1, "caio");
  ASSERT_TRUE(caio.room.joinRoom("Volta"));
  ASSERT_TRUE(until([&] { return caio.events.has("joinFailed 3"); }));

  ASSERT_TRUE(bia.room.reconnect());  // at B, where she first came in
  ASSERT_TRUE(until([&] { return bia.room.state() == ClientState::ConnectedToMasterServer; }));
  ASSERT_TRUE(bia.room.joinRoom("Volta"));
  ASSERT_TRUE(until([&] { return bia.room.inRoom(); }));
  // The same actor number that ana's event reported as inactive; a new place would have brought a
  // new number.
  EXPECT_EQ(bia.room.localActor(), 2);
}

// Cheia has one free place and Vaga two. Bia reserves the first, caio and davi the other two, so
// edu finds nothing. These reservations must all still stand when edu asks, so the four questions
// have to fit within the 400 ms seat lifetime.
TEST_F(Region, ARandomJoinPassesOverARoomWhoseLastPlaceIsReservedUntilTheSeatLapses) {
  BareDirectories d(/*seatTtlMs=*/400);
  ASSERT_TRUE(d.ask(0, BareDirectories::claim("Cheia", 2)).ok);
  ASSERT_TRUE(d.ask(0, BareDirectories::claim("Vaga", 3)).ok);
  RegionAsk random{.kind = RegionAsk::Kind::FindRandomRoom};
  auto joinAs = [&](const char* user) {
    RegionAsk a = random;
    a.userId = user;
    return d.ask(1, a);
  };
  EXPECT_EQ(joinAs("bia").room, "Cheia");  // the oldest; its last place is bia's now
  EXPECT_EQ(joinAs("caio").room, "Vaga");
  EXPECT_EQ(joinAs("davi").room, "Vaga");
  EXPECT_EQ(joinAs("edu").code, net::FailureCode::NoMatchingRoom);
  // Longer than the 400 ms seat lifetime, so bia's reservation in the oldest room has run out.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(joinAs("fabi").room, "Cheia") << "the lapsed seat puts the oldest room back in the random join";
}

TEST_F(Region, ANodeSweptAfterAStallRegistersItsRoomsAgain) {
  Client ana = host(0, "ana", "Fica", 4);
  // As if node A had stalled past its time: its registration is gone and B sweeps its rooms.
  redis::RedisPool pool(*redis::parseRedisUrl(testRedisUrl(6)));
  // Deletes node A's registration key while the node itself keeps running.
  ASSERT_TRUE(pool.command({"DEL", "tarrow:rooms:" + net_->region() + ":node:a"}));
  // The first registration was at startup; the second shows that A noticed the loss and came back.
  // Cid's join through B then proves that the room is findable again too.
  ASSERT_TRUE(until([&] { return net_->node(0).directory->stats().registrations == 2; }));
  Client cid = net_->connectTo(1, "cid");
  ASSERT_TRUE(cid.room.joinRoom("Fica"));
  ASSERT_TRUE(until([&] { return cid.room.inRoom(); }));
}

// The twin uses node A's name in the same region but another address. It must not come up, must
// log why, and must leave A's room reachable from B.
TEST_F(Region, ASecondNodeUnderATakenNameStaysOutAndLeavesTheFirstOnesRooms) {
  Client ana = host(0, "ana", "Fica", 4);
  Log log("twin");
  std::string error;
  auto twin = RoomDirectory::create(DirectoryOptions{.url = testRedisUrl(6), .region = net_->region(), .node = "a",
                                                     .publicAddress = "127.0.0.1:1", .heartbeatMs = 200, .nodeTtlMs = 1000},
                                    log, error);
  ASSERT_TRUE(twin) << error;
  twin->start({});
  // Covers several of the twin's 200 ms heartbeats, so it has had repeated chances to take the
  // name.
  EXPECT_FALSE(twin->waitUntilUp(std::chrono::milliseconds(800)));
  EXPECT_TRUE(log.contains("registered from"));
  Client cid = net_->connectTo(1, "cid");
  ASSERT_TRUE(cid.room.joinRoom("Fica"));
  ASSERT_TRUE(until([&] { return cid.room.inRoom(); }));
  twin->stop();
}

// Follows one seat through its life: node y reserves it, node x as the room's holder lets it be
// taken, and an unused one expires.
TEST_F(Region, AReservedSeatIsHeldForItsPlayerOnlyAndLapses) {
  BareDirectories d(/*seatTtlMs=*/400);
  ASSERT_TRUE(d.ask(0, BareDirectories::claim("Sala", 2)).ok);

  RegionAnswer seat = d.ask(1, BareDirectories::find("Sala", "bia"));
  ASSERT_TRUE(seat.ok);
  // The room was claimed on x and the question went to y, so the answer must point to x's address.
  EXPECT_FALSE(seat.local);
  EXPECT_EQ(seat.address, "10.0.0.1:5055");
  // The one free place is bia's while the reservation lasts.
  EXPECT_EQ(d.ask(1, BareDirectories::find("Sala", "caio")).code, net::FailureCode::RoomFull);

  struct Take {
    const char* user;
    bool taken;
  };
  // The order matters. Caio fails with bia's token, which must not use it up; bia then succeeds,
  // and her second try fails because a token works once.
  for (Take t : {Take{"caio", false}, Take{"bia", true}, Take{"bia", false}}) {
    SCOPED_TRACE(t.user);
    RegionAnswer a = d.ask(0, RegionAsk{.kind = RegionAsk::Kind::TakeSeat, .userId = t.user, .room = "Sala", .token = seat.token});
    EXPECT_EQ(a.ok, t.taken);
  }

  // Taking the seat ended bia's reservation, and nothing in this test raises the entry's player
  // count above one, so the place can be reserved again.
  RegionAnswer lapsing = d.ask(1, BareDirectories::find("Sala", "caio"));
  ASSERT_TRUE(lapsing.ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(d.ask(0, RegionAsk{.kind = RegionAsk::Kind::TakeSeat, .userId = "caio", .room = "Sala", .token = lapsing.token}).ok);
  EXPECT_TRUE(d.ask(1, BareDirectories::find("Sala", "davi")).ok) << "a lapsed seat is free again";
}

// One way for a node to end and what must follow. SIGKILL gives ConnectionLost and one swept node;
// SIGTERM gives ServerShutdown and none.
struct Ending {
  const char* name;
  int signal;
  net::DisconnectCause cause;  ///< what its clients are told
  int64_t swept;               ///< nodes the others had to clear out
};

// Uses WithParamInterface because Region is already a Test; TestWithParam would bring in that base
// a second time.
class RegionNodeEnd : public Region, public ::testing::WithParamInterface<Ending> {};

// SIGKILL: its registration lapses (three seconds) and node A sweeps what it left; its clients
// lose the link. SIGTERM: it removes its entries itself and says goodbye.
TEST_P(RegionNodeEnd, ItsRoomsLeaveEveryLobbyItsClientsAreToldAndRejoinElsewhere) {
  std::string region = net_->region();
  // The node that ends is a third one, k, run as a process of its own so that it can receive a
  // real signal. It shares the Redis database and region with nodes A and B.
  tarrow::test::RoomsProcess ending([&](const std::string& address) {
    return std::vector<std::string>{"--directory", testRedisUrl(6), "--region", region, "--node", "k", "--public", address};
  });
  ASSERT_TRUE(ending.ready()) << ending.log();

  Client ana = net_->connectTo(0, "ana");
  ASSERT_TRUE(ana.room.joinLobby());
  Client kai = net_->add("kai");
  // The region's entry points: the node that will end first, then node A.
  kai.app.config().set("rooms.region.sa", ending.address() + "," + net_->node(0).address());
  ASSERT_TRUE(kai.room.connectUsingSettings());
  ASSERT_TRUE(until([&] { return kai.room.state() == ClientState::ConnectedToMasterServer; }));
  ASSERT_TRUE(kai.room.createRoom("Vulcao", {}));
  ASSERT_TRUE(until([&] { return kai.room.inRoom(); }));
  // Ana sits in the lobby on node A, so seeing the room there proves that k's entry reached the
  // other nodes before k is ended.
  ASSERT_TRUE(until([&] { return ana.room.roomList().count("Vulcao") == 1; }));

  // The clients go on stepping while the node ends, so a goodbye can reach them.
  std::atomic<bool> ended{false};
  std::thread ender([&] {
    ending.end(GetParam().signal);
    ended = true;
  });
  bool done = until([&] { return ended.load(); }, 20.0);
  // Joined before the assertion on done: a fatal assertion returns from the test, and destroying a
  // thread that is still joinable would terminate the program.
  ender.join();
  ASSERT_TRUE(done);
  // Allows more than the usual five seconds because a killed node's rooms go only after its
  // registration has lapsed.
  ASSERT_TRUE(until([&] { return ana.room.roomList().count("Vulcao") == 0; }, 10.0));
  ASSERT_TRUE(until([&] { return kai.room.state() == ClientState::Disconnected; }, 15.0));
  EXPECT_EQ(kai.events.cause, GetParam().cause);
  EXPECT_TRUE(kai.events.has("leftRoom"));
  ASSERT_TRUE(until([&] { return net_->node(0).directory->stats().nodesSwept == GetParam().swept; }));

  // With k gone, the second entry point, node A, is the one left to take kai in.
  ASSERT_TRUE(kai.room.reconnect());
  ASSERT_TRUE(until([&] { return kai.room.state() == ClientState::ConnectedToMasterServer; }));
  ASSERT_TRUE(kai.room.joinLobby());
  ASSERT_TRUE(until([&] { return kai.room.inLobby(); }));
  // The ended node's name is free again.
  ASSERT_TRUE(kai.room.createRoom("Vulcao", {}));
  ASSERT_TRUE(until([&] { return kai.room.inRoom(); }));
}

INSTANTIATE_TEST_SUITE_P(Signals, RegionNodeEnd,
                         ::testing::Values(Ending{"Killed", SIGKILL, net::DisconnectCause::ConnectionLost, 1},
                                           Ending{"Terminated", SIGTERM, net::DisconnectCause::ServerShutdown, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Redis going away under a running region -------------------------------------------

/// A Redis of the test's own on a free port (scripts/redis.sh), stopped or paused at will.
class PrivateRedis {
 public:
  PrivateRedis() : dir_(std::filesystem::temp_directory_path() / uniqueRegion("redis")) {
    // Tries up to 50 random ports from 55000 to 56999; port_ stays 0 until one is found to be
    // free.
    for (int tries = 0; tries < 50 && port_ == 0; ++tries) {
      int candidate = 55000 + std::rand() % 2000;
      if (tcpPortFree(candidate)) port_ = candidate;
    }
    start();
  }
  ~PrivateRedis() {
    // A test can fail while Redis is paused, and a stopped process cannot act on a shutdown
    // request, so it is woken first.
    resume();
    stop();
    std::filesystem::remove_all(dir_);
  }
  std::string url(int db) const { return "redis://127.0.0.1:" + std::to_string(port_) + "/" + std::to_string(db); }
  void start() { script("start"); }
  // Returns once the port can be bound again or the wait runs out, so that a later start() can
  // reuse the same port.
  void stop() { script("stop"); waitGone(); }
  // Freezes the process without closing its connections: nodes get silence, not a closed link.
  void pause() { signal(SIGSTOP); }
  void resume() { signal(SIGCONT); }

 private:
  // Tests the port by binding it on loopback and letting it go at once, so nothing is reserved.
  // Failing to get a socket counts as not free.
  static bool tcpPortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool free = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    return free;
  }
  // A failed assertion returns from this function only; callers such as the constructor and stop()
  // carry on.
  void script(const char* action) {
    std::string command = std::string("bash '") + TARROW_SOURCE_DIR + "/scripts/redis.sh' " + action + " '" + dir_.string() + "' " +
                          std::to_string(port_) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Gives 0 when the pid file is missing or holds no number.
  pid_t pid() const {
    std::ifstream in(dir_ / "redis.pid");
    pid_t p = 0;
    in >> p;
    return p;
  }
  void signal(int s) {
    // The guard matters: kill() with 0 would signal the test's own process group, and a negative
    // number would reach other groups.
    if (pid_t p = pid(); p > 0) kill(p, s);
  }
  void waitGone() {
    // Waits at most 100 times 50 ms, five seconds, and then returns without reporting a failure.
    for (int i = 0; i < 100 && !tcpPortFree(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::filesystem::path dir_;
  int port_ = 0;
};

// An outage as a pair of PrivateRedis methods, called through member pointers so that one test
// body runs both kinds.
struct Outage {
  const char* name;
  void (PrivateRedis::*begin)();
  void (PrivateRedis::*end)();
};

class RegionOutage : public ::testing::TestWithParam<Outage> {};

TEST_P(RegionOutage, NodesServeWhatTheyHoldRefuseRegionWideRequestsAndRegisterWhatTheyHoldAgain) {
  // The shared Redis address only decides whether to run; the region itself uses the private
  // instance, because this test takes its Redis down.
  if (testRedisUrl(7).empty()) GTEST_SKIP() << "TARROW_TEST_REDIS is not set: this machine's tests run without Redis";
  PrivateRedis redis;
  RegionNetwork net(testLimits(), redis.url(7));
  auto until = [&](const std::function<bool()>& c, double timeout = 8.0) { return net.runUntil(c, timeout); };
  auto create = [&](Client& c, const std::string& room) {
    EXPECT_TRUE(c.room.createRoom(room, {}));
    EXPECT_TRUE(until([&] { return c.room.inRoom(); })) << room;
  };
  Client ana = net.connectTo(0, "ana");
  Client bob = net.connectTo(0, "bob");
  Client cid = net.connectTo(1, "cid");
  create(ana, "Fica");
  create(bob, "Some");
  // Reads the state the way a monitor would: the directory's figures are put into the host's
  // stats, rendered as metrics text and searched for the gauge at 1. The label "sa" is the one
  // passed to render, not the network's region name.
  auto directoryUp = [&](size_t node) {
    ServerStats s = net.node(node).host->stats();
    s.directory = net.node(node).directory->stats();
    return MetricsEndpoint::render(s, "sa").find("tarrow_rooms_directory_up{region=\"sa\"} 1") != std::string::npos;
  };
  ASSERT_TRUE(directoryUp(0));

  (redis.*GetParam().begin)();
  // Both nodes must have noticed the outage first, or the requests below could be handled as if
  // the region were still up.
  ASSERT_TRUE(until([&] { return !directoryUp(0) && !directoryUp(1); }));
  // The rooms held here go on; what needs the region is refused, and says why.
  ASSERT_TRUE(ana.room.setRoomProperties({{"mapa", int32_t(2)}}));
  ASSERT_TRUE(until([&] { return ana.events.has("roomProps mapa"); }));
  ASSERT_TRUE(bob.room.leaveRoom());  // "Some" closes down meanwhile
  ASSERT_TRUE(until([&] { return bob.room.state() == ClientState::ConnectedToMasterServer; }));
  ASSERT_TRUE(bob.room.createRoom("Nova", {}));
  ASSERT_TRUE(until([&] { return bob.events.has("createFailed 10"); }));
  ASSERT_TRUE(cid.room.joinRoom("Fica"));
  // Fica is alive on node A, but B cannot look it up now, so cid gets the same code as for a room
  // that is gone.
  ASSERT_TRUE(until([&] { return cid.events.has("joinFailed 2"); }));

  (redis.*GetParam().end)();
  ASSERT_TRUE(until([&] { return directoryUp(0) && directoryUp(1); }, 15.0));
  // Sent from node B, so it succeeds only if A's room can be found through Redis again.
  ASSERT_TRUE(cid.room.joinRoom("Fica"));
  ASSERT_TRUE(until([&] { return cid.room.inRoom(); }));
  ASSERT_TRUE(cid.room.leaveRoom());
  ASSERT_TRUE(until([&] { return cid.room.state() == ClientState::ConnectedToMasterServer; }));
  // The outage already left a "joinFailed 2" line; without clearing it the next wait would pass
  // before any answer came.
  cid.events.lines.clear();
  ASSERT_TRUE(cid.room.joinRoom("Some"));
  ASSERT_TRUE(until([&] { return cid.events.has("joinFailed 2"); })) << "a room closed meanwhile stays gone";
  redis::RedisPool pool(*redis::parseRedisUrl(redis.url(7)));
  std::string prefix = "tarrow:rooms:" + net.region() + ":";
  // Looks past the join answer into Redis itself. A paused Redis still held both entries when it
  // woke, so node A has to remove them afterwards; EXISTS gives 0 for a missing key.
  for (const char* key : {"room:Some", "name:Some"}) {
    auto exists = pool.command({"EXISTS", prefix + key});
    ASSERT_TRUE(exists);
    EXPECT_EQ(exists->integer, 0) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Redis, RegionOutage,
                         ::testing::Values(Outage{"StoppedAndStartedEmpty", &PrivateRedis::stop, &PrivateRedis::start},
                                           Outage{"PausedWithItsData", &PrivateRedis::pause, &PrivateRedis::resume}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::rooms::test
