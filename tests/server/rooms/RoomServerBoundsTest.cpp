// What one client may do to a room and to the server: master-only room writes, the limits
// on what a room and a connection hold, and answers that always fit in one message.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CoreDriver.h"
#include "platform/engine/Config.h"
#include "server/rooms/ServerLimits.h"

namespace tarrow::rooms::test {
namespace {

using namespace tarrow::net;

// Each test builds its own server core, sends client messages through the driver, then checks what
// was queued for each connection and what the room or the server holds afterwards. Queued messages
// are consumed when taken, so tests drain a connection before a step whose replies they count. The
// cases go from write permissions, through limits on properties, rooms, connections and message
// size, to reading those limits from the environment. The helper below builds maps of n distinct
// keys; its prefix decides whether two such maps overlap when the server merges them.
PropertyMap keys(int n, size_t valueBytes = 1, const std::string& prefix = "k") {
  PropertyMap p;
  for (int i = 0; i < n; ++i) p[prefix + std::to_string(i)] = std::string(valueBytes, 'v');
  return p;
}

TEST(RoomAuthority, OnlyTheMasterWritesRoomPropertiesAndFlags) {
  CoreDriver core;
  ConnectionId master = core.member("ana", "R");
  ConnectionId guest = core.member("bia", "R");
  // Drops what the joins queued for the master; otherwise the check that she hears nothing of a
  // refused write would fail on bia's arrival.
  core.take(master);
  // The guest sends all four first and must change nothing. The master then sends the same four,
  // and the two flag writes together leave the room neither open nor visible.
  const ClientMessage writes[] = {
      up::SetRoomProperties{{{"mapa", int32_t(2)}}},
      up::SetRoomProperties{{{"PrimeiroChegou", int32_t(2)}, {"mapa", int32_t(2)}}},  // a claim carries nothing else
      up::SetRoomFlags{true, false, false, true},
      up::SetRoomFlags{false, true, true, false},
  };
  for (const auto& w : writes) {
    core.send(guest, w);
    auto refused = core.takeOf<down::Refused>(guest);
    ASSERT_EQ(refused.size(), 1u) << messageName(w);
    EXPECT_EQ(refused[0].code, FailureCode::NotAllowed);
    EXPECT_TRUE(core.take(master).empty()) << messageName(w);
  }
  const Room& room = *core.server.findRoom("R");
  EXPECT_TRUE(room.settings().customProperties.empty());
  EXPECT_TRUE(room.settings().isOpen);
  EXPECT_TRUE(room.settings().isVisible);
  // The value has to be the claimer's own actor number. Bia joined second, so hers is 2.
  core.send(guest, up::SetRoomProperties{{{"PrimeiroChegou", int32_t(2)}}});  // any member claims a first-writer key
  EXPECT_EQ(core.takeOf<down::RoomPropertiesChanged>(master).size(), 1u);
  // A claim is also reported to its writer. Without this drain the guest's count below would
  // include it and come to two.
  core.take(guest);
  for (const auto& w : writes) core.send(master, w);
  EXPECT_EQ(core.takeOf<down::RoomPropertiesChanged>(guest).size(), 1u);  // its second write claims a key already held
  EXPECT_FALSE(room.settings().isOpen);
  EXPECT_FALSE(room.settings().isVisible);
}

// Ana creates the room with 64 keys and loses her connection, and the player time-to-live keeps
// her place and properties. Joining again merges the new properties into the kept ones, so the
// limit has to hold for the merged map and not just for the map in the message.
TEST(RoomBounds, AReturningPlayersMergedPropertiesKeepTheLimits) {
  CoreDriver core;
  RoomSettings s;
  s.playerTtlMs = 60000;
  ConnectionId ana = core.connect("ana");
  core.send(ana, up::CreateRoom{"R", s, keys(64)});
  ASSERT_GT(core.actorOf(ana), 0);
  core.server.closed(ana, core.now);
  // Both maps are acceptable alone, but merged with the kept 64 keys they would make 65 and 128.
  for (const auto& [what, props] : std::vector<std::pair<const char*, PropertyMap>>{
           {"one key more", keys(1, 1, "x")}, {"64 other keys", keys(64, 1, "y")}}) {
    SCOPED_TRACE(what);
    ConnectionId back = core.connect("ana");
    core.send(back, up::JoinRoom{"R", props});
    EXPECT_EQ(core.takeOf<down::Refused>(back).size(), 1u);
    // Actor 0 means the connection is in no room. The refusal must also leave the kept place as it
    // was, because the next attempts return to that same place.
    EXPECT_EQ(core.actorOf(back), 0);
    core.server.closed(back, core.now);
  }
  // Found by the server-core fuzzer: a random join that lands on the kept place merged too.
  ConnectionId random = core.connect("ana");
  core.send(random, up::JoinRandomRoom{{}, keys(1, 1, "z")});
  EXPECT_EQ(core.takeOf<down::Refused>(random).size(), 1u);
  EXPECT_EQ(core.actorOf(random), 0);
  core.server.closed(random, core.now);

  ConnectionId back = core.connect("ana");
  core.send(back, up::JoinRoom{"R", keys(64)});  // the same keys again: still 64
  EXPECT_GT(core.actorOf(back), 0);
  // Ana is the sole member, so the first entry is hers. A size of 64 also shows that no x, y or z
  // key from the refused joins stayed behind.
  EXPECT_EQ(core.server.findRoom("R")->members().begin()->second.properties.size(), 64u);
}

TEST(RoomBounds, AConnectionHoldsOnlySoManyRoomsAndTheyGoWithIt) {
  ServerLimits limits;
  limits.maxRoomsPerConnection = 3;
  CoreDriver core(limits);
  RoomSettings kept;
  kept.emptyRoomTtlMs = 300000;
  ConnectionId c = core.connect("ana");
  for (int i = 0; i < 3; ++i) {
    core.send(c, up::CreateRoom{"R" + std::to_string(i), kept, {}});
    core.send(c, up::LeaveRoom{false});  // empty, kept for its time-to-live while she is here
  }
  core.take(c);
  // She is in no room now, yet the three she created still exist and count against her, so the
  // fourth is refused.
  core.send(c, up::CreateRoom{"R3", kept, {}});
  auto refused = core.takeOf<down::Refused>(c);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, FailureCode::LimitExceeded);
  EXPECT_NE(core.server.findRoom("R0"), nullptr);

  // Someone else in one of them keeps that one; the empty ones go with their creator.
  ConnectionId bia = core.member("bia", "R1");
  // Closing the creator's connection ends the time-to-live of her rooms: R0 and R2 are empty and
  // go at once, while R1 stays as long as bia is in it.
  core.server.closed(c, core.now);
  EXPECT_EQ(core.server.findRoom("R0"), nullptr);
  EXPECT_EQ(core.server.findRoom("R2"), nullptr);
  ASSERT_NE(core.server.findRoom("R1"), nullptr);
  core.send(bia, up::LeaveRoom{false});
  EXPECT_EQ(core.server.findRoom("R1"), nullptr);  // its creator is gone: no time-to-live
  EXPECT_EQ(core.server.checkInvariants(), "");
}

TEST(RoomBounds, AnAddressHoldsOnlySoManyConnections) {
  ServerLimits limits;
  limits.maxConnectionsPerAddress = 2;
  CoreDriver core(limits);
  ConnectionId a = core.server.open(0, "10.0.0.1");
  core.server.open(0, "10.0.0.1");
  ConnectionId third = core.server.open(0, "10.0.0.1");
  ConnectionId elsewhere = core.server.open(0, "10.0.0.2");
  // A connection over the limit still gets an ID and a goodbye naming the reason. Using at(0)
  // makes a missing goodbye throw instead of reading past the end.
  EXPECT_EQ(core.takeOf<down::Bye>(third).at(0).reason, ByeReason::TooManyConnections);
  EXPECT_TRUE(core.closed(third));
  EXPECT_FALSE(core.closed(elsewhere));
  core.server.closed(a, 0);
  // One accepted connection remains after the first closes, so this one is the second and fits. It
  // would be refused if the rejected third still held a slot.
  ConnectionId again = core.server.open(0, "10.0.0.1");
  EXPECT_TRUE(core.take(again).empty());
  EXPECT_FALSE(core.closed(again));
}

TEST(RoomBounds, EveryAnswerFitsWhenARoomAndItsPlayersHoldAllTheyMay) {
  CoreDriver core;
  const ServerLimits& l = core.server.limits();
  // Each player and the room at the byte limit, in values of the longest allowed text.
  auto full = [&](const std::string& prefix) {
    // The division rounds down, so n times (text limit + 16) never exceeds the map's byte limit.
    int n = l.maxPropertyMapBytes / (l.maxPropertyStringBytes + 16);
    return keys(n, l.maxPropertyStringBytes, prefix);
  };
  RoomSettings s;
  s.customProperties = full("r");
  ConnectionId first = core.connect("p0");
  core.send(first, up::CreateRoom{"R", s, full("p")});
  // Starts at 1 because the creator p0 already has a place. Player i must therefore find i + 1
  // players in the answer, itself included: p1 sees 2.
  for (int i = 1; i < l.maxPlayersPerRoom; ++i) {
    ConnectionId c = core.connect("p" + std::to_string(i));
    core.send(c, up::JoinRoom{"R", full("p")});
    auto joined = core.takeOf<down::JoinedRoom>(c);
    ASSERT_EQ(joined.size(), 1u) << "player " << i;
    EXPECT_EQ(joined[0].room.players.size(), static_cast<size_t>(i + 1));
  }
  // The loop reads just the joiner's own answer; this count belongs to the whole server, so it
  // also covers what was sent to the players already inside.
  EXPECT_EQ(core.server.stats().sendsDropped, 0);
}

TEST(RoomBounds, ALongRoomListArrivesWholeInPartsThatEachFit) {
  ServerLimits limits;
  limits.maxRoomsPerConnection = 1;
  CoreDriver core(limits);
  const int rooms = 1500;
  // Every room needs its own host, since a connection may hold just one here. The hosts stay
  // connected, so all the rooms still exist when the watcher asks. The property texts alone add up
  // to 1500 × 200 = 300,000 bytes.
  for (int i = 0; i < rooms; ++i) {
    ConnectionId c = core.connect("host" + std::to_string(i));
    RoomSettings s;
    s.customProperties = {{"mapa", std::string(200, 'm')}};
    s.propertiesListedInLobby = {"mapa"};
    core.send(c, up::CreateRoom{"Room " + std::to_string(i), s, {}});
    core.take(c);
  }
  ConnectionId watcher = core.connect("watcher");
  core.send(watcher, up::JoinLobby{});
  std::set<std::string> seen;
  size_t parts = 0;
  for (auto& out : core.take(watcher))
    if (auto* list = std::get_if<down::RoomList>(&out)) {
      ++parts;
      // The driver hands over decoded messages, so the part is encoded again to measure its size
      // against the limit.
      EXPECT_LE(encode(ServerMessage(*list)).size(), static_cast<size_t>(core.server.limits().maxMessageBytes));
      for (const auto& r : list->rooms) seen.insert(r.name);
    }
  EXPECT_GT(parts, 1u);
  EXPECT_EQ(seen.size(), static_cast<size_t>(rooms));
}

// The environment overrides only settings the deployment files list, so a limit missing
// from them could not be raised by an operator (a load test from one address, say).
TEST(RoomLimits, EveryLimitIsASettingTheEnvironmentCanChange) {
  // Pairing each key with a pointer to its field lets one table drive both the writing of the
  // variables and the check of the result. A new int limit needs a row here to be covered.
  const std::pair<const char*, int ServerLimits::*> limits[] = {
      {"maxClients", &ServerLimits::maxClients},
      {"maxRooms", &ServerLimits::maxRooms},
      {"maxPlayersPerRoom", &ServerLimits::maxPlayersPerRoom},
      {"maxNameLength", &ServerLimits::maxNameLength},
      {"maxPropertyKeys", &ServerLimits::maxPropertyKeys},
      {"maxPropertyStringBytes", &ServerLimits::maxPropertyStringBytes},
      {"maxPropertyMapBytes", &ServerLimits::maxPropertyMapBytes},
      {"maxMessageBytes", &ServerLimits::maxMessageBytes},
      {"maxBufferedEvents", &ServerLimits::maxBufferedEvents},
      {"maxCallArguments", &ServerLimits::maxCallArguments},
      {"maxFriendLookup", &ServerLimits::maxFriendLookup},
      {"maxPlayerTtlMs", &ServerLimits::maxPlayerTtlMs},
      {"maxEmptyRoomTtlMs", &ServerLimits::maxEmptyRoomTtlMs},
      {"helloTimeoutMs", &ServerLimits::helloTimeoutMs},
      {"appStatsIntervalMs", &ServerLimits::appStatsIntervalMs},
      {"lobbyUpdateIntervalMs", &ServerLimits::lobbyUpdateIntervalMs},
      {"maxRoomsPerConnection", &ServerLimits::maxRoomsPerConnection},
      {"maxConnectionsPerAddress", &ServerLimits::maxConnectionsPerAddress},
  };
  // Turns a key such as maxRooms into TARROW_ROOMS_LIMITS_MAXROOMS. The cast to unsigned char is
  // needed because toupper is undefined for negative values.
  auto envName = [](std::string key) {
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "TARROW_ROOMS_LIMITS_" + key;
  };
  // Every limit gets a different number, 7001 to 7018 in table order, so a setting read into the
  // wrong field shows up as a mismatch.
  int value = 7001;
  for (const auto& [key, member] : limits) setenv(envName(key).c_str(), std::to_string(value++).c_str(), 1);
  setenv("TARROW_ROOMS_LIMITS_BYTESPERSECOND", "9001", 1);
  setenv("TARROW_ROOMS_LIMITS_BYTEBURST", "9002", 1);
  ServerLimits read = ServerLimits::fromConfig(Config::defaults());
  value = 7001;
  for (const auto& [key, member] : limits) {
    EXPECT_EQ(read.*member, value++) << key;
    // The environment belongs to the whole process, so a variable left set could change the limits
    // that a later test reads.
    unsetenv(envName(key).c_str());
  }
  EXPECT_EQ(read.bytesPerSecond, 9001);
  EXPECT_EQ(read.byteBurst, 9002);
  unsetenv("TARROW_ROOMS_LIMITS_BYTESPERSECOND");
  unsetenv("TARROW_ROOMS_LIMITS_BYTEBURST");
}

}  // namespace
}  // namespace tarrow::rooms::test
