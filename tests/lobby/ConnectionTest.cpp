// The lobby's connection: identity, server choice, the capacity gate, the status line and
// reconnection.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "economy/Network_BasePlayer.h"
#include "platform/net/LoopbackTransport.h"

namespace tarrow::test {
namespace {

// Runs whole lobby devices against one simulated room host and watches how each gets, loses and
// regains its connection. Stored settings decide the nickname, the region and the capacity before
// a device is added; world.runFor() and world.runUntil() then move time on for all devices
// together. Results are read from the room client, the lobby's texts and panels, the log and the
// notices. Several tests stop and restart the host at once, which cuts the connections but leaves
// a server to return to.
TEST(Identity, NicknamesOfMoreThan12CharactersBecomeTarrowAndANumber) {
  LobbyWorld world;
  Device& twelve = world.add("a", playerSettings("abcdefghijkl"));
  Device& thirteen = world.add("b", playerSettings("abcdefghijklm"));
  Device& accented = world.add("c", playerSettings("joãojoãojoão"));  // 12 characters, 15 bytes
  Stored unnamed = playerSettings("");
  Device& empty = world.add("d", unnamed);
  ASSERT_TRUE(world.runUntil([&] { return twelve.rooms().inLobby() && thirteen.rooms().inLobby(); }));
  EXPECT_EQ(twelve.rooms().nickname(), "abcdefghijkl");
  EXPECT_EQ(twelve.rooms().userId(), "abcdefghijkl");
  std::string other = thirteen.rooms().nickname();
  // The prefix is asserted first because the number is cut out after its six characters.
  ASSERT_EQ(other.rfind("Tarrow", 0), 0u) << other;
  int n = std::stoi(other.substr(6));
  EXPECT_TRUE(n >= 0 && n <= 98);
  // The limit counts characters, not bytes: this name has 15 bytes and is kept whole.
  EXPECT_EQ(accented.rooms().nickname(), "joãojoãojoão");
  // An empty name keeps the device from connecting at all, rather than getting a replacement like
  // the name that is too long.
  EXPECT_EQ(empty.rooms().state(), net::ClientState::Disconnected);
  EXPECT_TRUE(empty.app.log().contains("Player Name is invalid."));

  // The property set went ahead of the connection.
  const net::PropertyMap& props = twelve.rooms().localPlayerProperties();
  EXPECT_EQ(props.at("addfriend"), net::Value(std::string("true")));
  EXPECT_EQ(props.at("avatar"), net::Value(int32_t{0}));
  EXPECT_TRUE(twelve.rooms().masterMayExpel());
  EXPECT_FALSE(twelve.shown("Canvas/Lobby/btn_espectador")) << "staff only";

  // A changed avatar goes into the set for later joins only.
  twelve.lobby()->alterarAvatar(5);
  EXPECT_EQ(twelve.rooms().localPlayerProperties().at("avatar"), net::Value(int32_t{5}));
  // The menu player hands its avatar changes to the lobby while connected.
  twelve.app.findObjectOfType<Network_BasePlayer>()->alterarAvatar(7);
  EXPECT_EQ(twelve.rooms().localPlayerProperties().at("avatar"), net::Value(int32_t{7}));
}

TEST(Identity, StaffSeeTheSpectatorButtonWhichIsStored) {
  LobbyWorld world;
  Stored s = playerSettings("mod");
  // The status is in the settings before the device exists, so the lobby finds it when it starts.
  s["status"] = "gm";
  Device& staff = world.add("mod", s);
  world.runFor(0.2);
  ASSERT_TRUE(staff.shown("Canvas/Lobby/btn_espectador"));
  staff.click("Canvas/Lobby/btn_espectador");
  EXPECT_EQ(staff.app.settings().getString("Espectador"), "1");
}

TEST(ServerChoice, WithoutAStoredRegionThePanelShowsAndARegionButtonStoresAndConnects) {
  LobbyWorld world;
  AppOptions options;
  options.config.set("rooms.region.eu", "127.0.0.1:5056");
  Stored s = playerSettings("rita");
  // Without this key there is no region to connect to, and the lobby waits for the player's
  // choice.
  s.erase("servidor");
  Device& d = world.add("rita", s, options);
  world.runFor(1.0);
  EXPECT_TRUE(d.shown("Canvas/Lobby/server"));
  EXPECT_EQ(d.rooms().state(), net::ClientState::Disconnected);

  d.click("Canvas/Lobby/server/btn_sa");
  EXPECT_FALSE(d.shown("Canvas/Lobby/server"));
  EXPECT_EQ(d.app.settings().getString("servidor"), "sa");
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }));
  EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Conectado('sa')");
  world.runFor(2.5);  // the region buttons come back 2 s after connecting

  // Another region while connected: the old connection closes, then the new one is made.
  d.click("Canvas/Lobby/btn_trocarServidor");
  d.click("Canvas/Lobby/server/btn_eu");
  // The region is part of the condition because inLobby() can still be true from the old
  // connection right after the click.
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby() && d.rooms().fixedRegion() == "eu"; }));
  EXPECT_EQ(d.app.settings().getString("servidor"), "eu");
  EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Conectado('eu')");
}

TEST(StatusLine, MapsTheClientStatesToItsTexts) {
  LobbyWorld world;
  Device& d = world.join("sol");
  // The region in the text is the device's own, not part of the state. "Joining" has no text of
  // its own and leaves the bare prefix.
  const std::pair<const char*, const char*> table[] = {
      {"ConnectingToMasterServer", "Status:Conectando.."},
      {"ConnectedToMasterServer", "Status:Conectado('sa')"},
      {"Joined", "Status:Conectado('sa')"},
      {"JoinedLobby", "Status:Conectado('sa')"},
      {"DisconnectingFromGameServer", "Status:Desconectado"},
      {"Joining", "Status:"},
      {"Disconnected", "Status:Desconectado"},
      {"Disconnecting", "Status:Desconectado"},
  };
  for (auto [state, text] : table) {
    // Called directly with a state name, so states that pass quickly, or do not occur here, can be
    // checked without a real change of connection.
    d.lobby()->updateStatusConnection(state);
    EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), text) << state;
  }
}

struct GateCase {
  const char* name;
  const char* capacity;  ///< stored "maxconneciton"; empty: absent
  int players;
  bool turnedAway;
};

class CapacityGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(CapacityGate, SettlesOncePerConnection) {
  const GateCase& k = GetParam();
  LobbyWorld world;
  std::vector<Device*> devices;
  for (int i = 0; i < k.players; ++i) {
    Stored s = playerSettings("p" + std::to_string(i));
    // Each device gets the same capacity, but the checks below look at the last one added, which
    // completes the player count.
    s["maxconneciton"] = k.capacity;
    devices.push_back(&world.add("p" + std::to_string(i), s));
  }
  Device& d = *devices.back();
  world.runFor(5.0);  // past the service's first player-count updates
  // Two cases end here with the gate undecided: 3 players with no capacity stored, and 2 players
  // with a capacity of 100.
  if (!k.turnedAway) {
    EXPECT_TRUE(d.rooms().inLobby());
    EXPECT_FALSE(d.lobby()->conectado) << "1 or 2 players: the count is not trusted yet";
    EXPECT_TRUE(d.notices.empty());
    return;
  }
  // The gate shuts when the count reaches the capacity, not just when it exceeds it: here 3
  // players meet a capacity of 3.
  EXPECT_EQ(d.rooms().state(), net::ClientState::Disconnected);
  EXPECT_TRUE(d.app.log().contains("disconectado limite do serve excidido"));
  EXPECT_FALSE(d.lobby()->conectado) << "open again for the next connection";
  EXPECT_EQ(d.notices.front(), "Servidor Lotado, aguarde até que haja vagas.");
  // 5 + 24 = 29 s have passed, less than 30 s after any disconnection in this test, so no new
  // attempt may have begun. The 3 s that follow cover the moment it is due.
  world.runFor(24.0);
  EXPECT_EQ(d.rooms().state(), net::ClientState::Disconnected);
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().state() != net::ClientState::Disconnected; }, 3.0))
      << "a new attempt 30 s after the disconnection";
}

// The case names become part of the test names, where googletest takes just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lobby, CapacityGate,
                         ::testing::Values(GateCase{"AbsentCapacityMeansNoGate", "", 3, false},
                                           GateCase{"TwoPlayersUndecided", "100", 2, false},
                                           GateCase{"FullService", "3", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A connection that cannot even start (no host can be made, the name lookup fails offline):
// at the first start, or after the connection was lost.
TEST(Reconnection, AStartThatFailsIsTriedAgainUntilItWorks) {
  for (bool downAtFirstStart : {true, false}) {
    SCOPED_TRACE(downAtFirstStart ? "down at the first start" : "lost while connected");
    LobbyWorld world;
    bool reachable = !downAtFirstStart;
    Device& d = world.add("rui");
    // The factory reads reachable by reference at each attempt, so changing the flag later decides
    // whether the next attempt can start. It is installed before the world runs, in time for the
    // first connection.
    d.rooms().setTransportFactory([&]() -> std::unique_ptr<net::ClientTransport> {
      if (!reachable) return nullptr;
      return std::make_unique<net::LoopbackTransport>(world.sim.host());
    });
    if (!downAtFirstStart) {
      ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }));
      // Cleared before the host is stopped, so the reconnection meets a factory that gives
      // nothing. The host itself is back at once, which leaves the factory as the sole obstacle.
      reachable = false;
      world.sim.host().stop();
      world.sim.host().start();
    }
    world.runFor(1.0);
    EXPECT_EQ(d.rooms().state(), net::ClientState::Disconnected);
    EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Desconectado");
    // 1 + 61 = 62 s, past both attempts. A start that fails has to schedule the next one itself,
    // as no connection exists whose loss could do it.
    world.runFor(61.0);  // the attempts of 30 s and 60 s cannot start either
    EXPECT_EQ(d.rooms().state(), net::ClientState::Disconnected);
    EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Desconectado");
    reachable = true;
    // The limit of 31 s leaves room for one more 30 s interval.
    EXPECT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }, 31.0)) << "the attempts go on";
    EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Conectado('sa')");
  }
}

TEST(Reconnection, TheRegionButtonsStayUsableWhileDisconnected) {
  LobbyWorld world;
  AppOptions options;
  options.config.set("rooms.region.eu", "127.0.0.1:5056");
  Device& d = world.add("rita", playerSettings("rita"), options);
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }));
  world.sim.host().stop();  // the chosen region's server goes away…
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().state() == net::ClientState::Disconnected; }));
  world.sim.host().start();  // …and the player picks another at once instead of waiting
  d.click("Canvas/Lobby/btn_trocarServidor");
  d.click("Canvas/Lobby/server/btn_eu");
  // 2 s is far below the 30 s of the automatic attempt, so a connection within it comes from the
  // click.
  EXPECT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }, 2.0));
  EXPECT_EQ(d.rooms().fixedRegion(), "eu");
}

TEST(CapacityGateCount, ThreePlayersBelowCapacitySettleTheGate) {
  LobbyWorld world;
  Device& a = world.join("a1");
  world.join("a2");
  world.join("a3");
  // Three is the smallest count the gate trusts. With 3 of 100 it settles as open, and the device
  // stays in the lobby.
  ASSERT_TRUE(world.runUntil([&] { return a.lobby()->conectado; }, 5));
  EXPECT_TRUE(a.rooms().inLobby());
  EXPECT_TRUE(a.app.log().contains("capacidade: 3/100"));
}

}  // namespace
}  // namespace tarrow::test
