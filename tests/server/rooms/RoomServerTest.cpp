// Server-core rules that play out over time or across departures.
#include <map>

#include <gtest/gtest.h>

#include "CoreDriver.h"

namespace tarrow::rooms::test {
namespace {

using namespace tarrow::net;

TEST(RoomServer, InactivePlayerExpiresAfterItsTimeToLiveAndTheRoomCloses) {
  CoreDriver core;
  RoomSettings s;
  s.playerTtlMs = 1000;
  ConnectionId a = core.member("ana", "R", s);
  ConnectionId b = core.member("bia", "R");
  core.take(a);
  core.server.closed(b, core.now);  // lost, not left: inactive for the time-to-live
  auto left = core.takeOf<down::PlayerLeft>(a);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].inactive);
  core.advance(990);
  EXPECT_TRUE(core.takeOf<down::PlayerLeft>(a).empty());
  core.advance(30);
  left = core.takeOf<down::PlayerLeft>(a);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].inactive);

  core.send(a, up::LeaveRoom{false});
  EXPECT_EQ(core.server.findRoom("R"), nullptr);  // no one left, no empty-room time-to-live
}

// The application counts reach every connection once an interval, but a slice at a time:
// all at once they come back as one burst of acknowledgements that the socket cannot hold.
TEST(RoomServer, AppStatsReachEveryConnectionOncePerIntervalInSlices) {
  ServerLimits limits;
  limits.appStatsIntervalMs = 2000;
  CoreDriver core(limits);
  std::vector<ConnectionId> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(core.connect("p" + std::to_string(i)));
  for (ConnectionId id : ids) core.take(id);
  std::map<ConnectionId, int> heard;
  size_t mostInOneStep = 0;
  for (int step = 0; step < 100; ++step) {  // two intervals, in steps of 40 ms
    core.advance(40);
    size_t now = 0;
    for (ConnectionId id : ids) {
      auto got = core.takeOf<down::AppStats>(id);
      heard[id] += static_cast<int>(got.size());
      now += got.size();
      if (!got.empty()) { EXPECT_EQ(got[0].players, 300); }
    }
    mostInOneStep = std::max(mostInOneStep, now);
  }
  for (ConnectionId id : ids) EXPECT_EQ(heard[id], 2) << "connection " << id;
  EXPECT_LE(mostInOneStep, ids.size() / 10);
}

TEST(RoomServer, EmptyRoomLivesForItsTimeToLive) {
  CoreDriver core;
  RoomSettings s;
  s.emptyRoomTtlMs = 500;
  ConnectionId a = core.member("ana", "R", s);
  core.send(a, up::LeaveRoom{false});
  core.advance(400);
  ASSERT_NE(core.server.findRoom("R"), nullptr);
  ConnectionId b = core.member("bia", "R");  // still joinable
  core.send(b, up::LeaveRoom{false});
  core.advance(520);
  EXPECT_EQ(core.server.findRoom("R"), nullptr);
}

TEST(RoomServer, MasterElectionSkipsInactivePlayersAndSceneObjectsFollowTheMaster) {
  CoreDriver core;
  RoomSettings s;
  s.playerTtlMs = 5000;
  ConnectionId a = core.member("ana", "R", s);
  ConnectionId b = core.member("bia", "R");
  ConnectionId c = core.member("caio", "R");
  int32_t sceneObject = core.actorOf(a) * 1000 + 1;
  core.send(a, up::Instantiate{sceneObject, "Ladder", Vec3(0), Quat(1, 0, 0, 0), true});
  core.send(a, up::Call{sceneObject, "LadderEnable", CallTarget::AllBuffered, {int32_t(0), true}});
  core.take(b);
  core.take(c);

  core.server.closed(b, core.now);  // bia (actor 2) inactive
  core.send(a, up::LeaveRoom{false});
  auto switched = core.takeOf<down::MasterChanged>(c);
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].actor, core.actorOf(c));  // 2 is inactive, so 3

  // The new master writes the scene object's stream; the old creator's claim is gone.
  ConnectionId d = core.connect("davi");
  core.send(d, up::JoinRoom{"R", {}});
  auto replay = core.take(d);  // creation and buffered call survive their sender
  EXPECT_EQ(std::count_if(replay.begin(), replay.end(), [](auto& m) { return std::holds_alternative<down::Instantiated>(m); }), 1);
  EXPECT_EQ(std::count_if(replay.begin(), replay.end(), [](auto& m) { return std::holds_alternative<down::Called>(m); }), 1);
  core.send(c, up::Streams{0, {{sceneObject, {1}}}}, Channel::Stream);
  EXPECT_EQ(core.takeOf<down::Streams>(d).size(), 1u);
}

TEST(RoomServer, DepartingCreatorTakesItsObjectsAndBufferedCallsAlong) {
  CoreDriver core;
  ConnectionId a = core.member("ana", "R");
  ConnectionId b = core.member("bia", "R");
  int32_t view = core.actorOf(b) * 1000 + 1;
  core.send(b, up::Instantiate{view, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
  core.send(b, up::Call{view, "infoplayerNet", CallTarget::AllBuffered, {std::string("vip")}});
  core.send(a, up::Call{1, "Start", CallTarget::OthersBuffered, {}});
  core.send(b, up::LeaveRoom{false});
  ConnectionId c = core.member("caio", "R");
  (void)c;
  EXPECT_EQ(core.server.findRoom("R")->viewExists(view), false);
  ConnectionId d = core.connect("davi");
  core.send(d, up::JoinRoom{"R", {}});
  auto replay = core.take(d);
  ASSERT_EQ(replay.size(), 2u);  // the room, and ana's call on the scene view
  EXPECT_EQ(std::get<down::Called>(replay[1]).method, "Start");
}

TEST(RoomServer, EveryConnectionHearsCallNamesByItsOwnNumbers) {
  // bia numbers "Hit" 0 and "Cheer" 1 as she hears them; caio, joining later, first hears
  // "Cheer" from the buffer, so his numbers run the other way. The driver reads each
  // connection with its own table, so a number from another's table reads wrong or not at all.
  CoreDriver core;
  ConnectionId a = core.member("ana", "R");
  ConnectionId b = core.member("bia", "R");
  int32_t view = core.actorOf(a) * 1000 + 1;
  core.send(a, up::Instantiate{view, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
  core.send(a, up::Call{view, "Hit", CallTarget::Others, {int32_t(1)}});
  core.send(a, up::Call{view, "Cheer", CallTarget::AllBuffered, {}});
  core.take(b);
  ConnectionId c = core.connect("caio");
  core.send(c, up::JoinRoom{"R", {}});
  auto replay = core.takeOf<down::Called>(c);
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].method, "Cheer");
  auto methods = [&](ConnectionId who) {
    std::vector<std::string> names;
    for (const auto& call : core.takeOf<down::Called>(who)) names.push_back(call.method);
    return names;
  };
  for (const char* name : {"Cheer", "Hit", "Cheer"}) core.send(a, up::Call{view, name, CallTarget::Others, {}});
  EXPECT_EQ(methods(b), (std::vector<std::string>{"Cheer", "Hit", "Cheer"}));
  EXPECT_EQ(methods(c), (std::vector<std::string>{"Cheer", "Hit", "Cheer"}));
  EXPECT_FALSE(core.closed(a));
}

TEST(RoomServer, HandshakeRules) {
  ServerLimits limits;
  limits.maxClients = 2;
  CoreDriver core(limits);
  ConnectionId silent = core.server.open(core.now);
  ConnectionId old = core.server.open(core.now);
  core.send(old, up::Hello{99, "1.0", "x", "x"});
  EXPECT_TRUE(core.closed(old));
  EXPECT_EQ(core.takeOf<down::Bye>(old)[0].reason, ByeReason::ProtocolMismatch);

  // Markup in a nickname or user ID would be drawn in every roster: refused as a bad name.
  for (auto [nickname, userId] : {std::pair{"<b>x</b>", "x"}, std::pair{"x", "x>"}}) {
    ConnectionId marked = core.server.open(core.now);
    core.send(marked, up::Hello{kProtocolVersion, "1.0", nickname, userId});
    EXPECT_TRUE(core.closed(marked)) << nickname << " " << userId;
    EXPECT_EQ(core.takeOf<down::Bye>(marked).at(0).reason, ByeReason::ProtocolError);
  }

  ConnectionId ok = core.connect("ok");
  ConnectionId extra = core.server.open(core.now);  // over the limit
  EXPECT_EQ(core.takeOf<down::Bye>(extra)[0].reason, ByeReason::ServerFull);
  core.advance(limits.helloTimeoutMs + 50);
  EXPECT_TRUE(core.closed(silent));
  EXPECT_FALSE(core.closed(ok));

  // A hello without a user ID gets one; the application count is the introduced connections.
  ConnectionId anon = core.server.open(core.now);
  core.send(anon, up::Hello{kProtocolVersion, "1.0", "anon", ""});
  auto welcome = core.takeOf<down::Welcome>(anon);
  ASSERT_EQ(welcome.size(), 1u);
  EXPECT_FALSE(welcome[0].userId.empty());
  EXPECT_EQ(welcome[0].appPlayers, 2);
}

TEST(RoomServer, VersionsMeetOnlyTheirOwnRooms) {
  CoreDriver core;
  ConnectionId a = core.member("ana", "R");
  (void)a;
  ConnectionId b = core.server.open(core.now);
  core.send(b, up::Hello{kProtocolVersion, "2.0", "bia", "bia"});
  core.send(b, up::JoinRoom{"R", {}});
  core.send(b, up::JoinRandomRoom{{}, {}});
  auto refused = core.takeOf<down::Refused>(b);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].code, FailureCode::RoomNotFound);
  EXPECT_EQ(refused[1].code, FailureCode::NoMatchingRoom);
}

TEST(RoomServer, StreamSentTimeInTheFutureIsNotBelieved) {
  // Also just below the point where the 32-bit server clock turns negative.
  for (int64_t now : {int64_t(10000), int64_t(2147483647 - 10)}) {
    SCOPED_TRACE(now);
    CoreDriver core;
    core.now = now;
    ConnectionId a = core.member("ana", "R");
    ConnectionId b = core.member("bia", "R");
    int32_t view = core.actorOf(a) * 1000 + 1;
    core.send(a, up::Instantiate{view, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
    core.take(b);
    auto low = [](int64_t ms) { return static_cast<uint16_t>(ms); };
    core.send(a, up::Streams{low(now + 20000), {{view, {1}}}}, Channel::Stream);
    core.send(a, up::Streams{low(now - 40), {{view, {1}}}}, Channel::Stream);
    auto got = core.takeOf<down::Streams>(b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sentServerTime, low(now));
    EXPECT_EQ(got[1].sentServerTime, low(now - 40));
  }
}

TEST(RoomServer, FirstWriterKeyKeepsTheClaimTheServerHeardFirst) {
  CoreDriver core;
  ConnectionId a = core.member("ana", "R");
  ConnectionId b = core.member("bia", "R");
  core.take(a);
  core.take(b);
  // Bia's claim reaches the server first; Ana's, sent at nearly the same moment, is refused
  // whole (her other key stays unset) and nobody hears of it.
  int32_t bia = core.actorOf(b);
  core.send(b, up::SetRoomProperties{{{"PrimeiroChegou", bia}}});
  core.send(a, up::SetRoomProperties{{{"PrimeiroChegou", core.actorOf(a)}, {"other", int32_t(1)}}});
  core.send(a, up::SetRoomProperties{{{"PrimeiroChegou", Value()}}});  // nor can it be cleared
  EXPECT_EQ(core.takeOf<down::RoomPropertiesChanged>(b).size(), 1u);
  std::vector<ServerMessage> toAna = core.take(a);
  int changes = 0, refusals = 0;
  for (auto& m : toAna) {
    if (auto* c = std::get_if<down::RoomPropertiesChanged>(&m)) {
      ++changes;
      EXPECT_EQ(c->changes.at("PrimeiroChegou"), Value(bia));
    }
    if (auto* r = std::get_if<down::Refused>(&m)) {
      ++refusals;
      EXPECT_EQ(r->operation, Operation::SetProperties);
    }
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(refusals, 2);
  const auto& held = core.server.findRoom("R")->settings().customProperties;
  EXPECT_EQ(held.at("PrimeiroChegou"), Value(bia));
  EXPECT_FALSE(held.count("other"));
  // Other keys stay freely writable.
  core.send(a, up::SetRoomProperties{{{"other", int32_t(2)}}});
  EXPECT_EQ(core.takeOf<down::RoomPropertiesChanged>(b).size(), 1u);
}

TEST(RoomServer, AFirstWriterClaimNamesOnlyItsWriter) {
  CoreDriver core;
  ConnectionId master = core.member("ana", "R");
  ConnectionId guest = core.member("bia", "R");
  core.take(master);
  core.take(guest);
  const int32_t ana = core.actorOf(master), bia = core.actorOf(guest);
  struct Forged {
    const char* what;
    ConnectionId writer;
    Value value;
  };
  const Forged forged[] = {
      {"a guest naming the master", guest, Value(ana)},
      {"the master naming a guest", master, Value(bia)},
      {"an actor nobody has", guest, Value(int32_t(99))},
      {"its own number as text", guest, Value(std::to_string(bia))},
  };
  for (const auto& f : forged) {
    core.send(f.writer, up::SetRoomProperties{{{"PrimeiroChegou", f.value}}});
    auto refused = core.takeOf<down::Refused>(f.writer);
    ASSERT_EQ(refused.size(), 1u) << f.what;
    EXPECT_EQ(refused[0].operation, Operation::SetProperties) << f.what;
    EXPECT_TRUE(core.takeOf<down::RoomPropertiesChanged>(f.writer == master ? guest : master).empty()) << f.what;
    EXPECT_FALSE(core.server.findRoom("R")->settings().customProperties.count("PrimeiroChegou")) << f.what;
  }
  // The first place stays free for the one who claims it for itself.
  core.send(guest, up::SetRoomProperties{{{"PrimeiroChegou", Value(bia)}}});
  EXPECT_EQ(core.takeOf<down::RoomPropertiesChanged>(master).size(), 1u);
  EXPECT_EQ(core.server.findRoom("R")->settings().customProperties.at("PrimeiroChegou"), Value(bia));
}

}  // namespace
}  // namespace tarrow::rooms::test
