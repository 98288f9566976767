// Room properties and identities the lobby did not make itself: logged, never fatal.
#include <gtest/gtest.h>

#include <ctime>

#include "LobbyWorld.h"
#include "platform/crypto/IdentityTicket.h"
#include "lobby/RoomKinds.h"

namespace tarrow::test {
namespace {

// Starts from valid ranked options and then replaces the kind, so a case differs from a working
// room just in the kind or course it passes. maxPlayers equals size, which lets two devices fill a
// room of 2.
net::RoomOptions room(const std::string& mod, int mapa, int size) {
  net::RoomOptions o = roomOptions(roomkinds::rankead, mapa, size);
  o.maxPlayers = size;
  o.customProperties["mod"] = mod;
  return o;
}

TEST(BadRooms, AnUnknownKindOrACourseOutsideTheCatalogueIsLoggedAndTheLobbyGoesOn) {
  struct Case {
    const char* what;
    net::RoomOptions options;
    const char* log;
  } cases[] = {
      {"unknown kind", room("battle-royale", 0, 2), "unknown \"mod\""},
      {"ranked mapa outside", room("rankead", 99, 2), "outside the catalogue"},
      {"custom mapa outside", room("custom", -4, 2), "outside the catalogue"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    LobbyWorld world;
    Device& maker = world.join("mara");
    Device& guest = world.join("gui");
    ASSERT_TRUE(maker.rooms().createRoom("Sala", k.options));
    // The guest may join only once the room exists, so the test waits for its maker to be inside.
    ASSERT_TRUE(world.runUntil([&] { return maker.rooms().inRoom(); }));
    guest.rooms().joinRoom("Sala");
    ASSERT_TRUE(world.runUntil([&] { return guest.rooms().inRoom(); }));
    world.runFor(4.0);  // a full ranked room would start now
    // Either device may be the one that reports the bad property, so one matching log is enough.
    EXPECT_TRUE(maker.app.log().contains(k.log) || guest.app.log().contains(k.log));
    EXPECT_EQ(maker.scene(), "__Loby");
    EXPECT_EQ(guest.scene(), "__Loby");
    // Leaving and reaching the lobby again shows that the guest's client still works after the bad
    // room.
    guest.lobby()->OnLeaveGameButtonClicked();
    EXPECT_TRUE(world.runUntil([&] { return guest.rooms().inLobby(); }));
  }
}

TEST(BadIdentity, ANicknameTheServiceRefusesShowsOnTheStatusLine) {
  LobbyWorld world;
  // The tab inside the name is what the service rejects, and the refusal reaches the player as a
  // status text.
  Device& d = world.add("tab", playerSettings("ana\tbia"));
  ASSERT_TRUE(world.runUntil([&] { return d.app.log().contains("refused this client"); }));
  EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Recusado(DroppedByServer)");
  EXPECT_EQ(d.app.settings().getString("name"), "ana\tbia") << "the stored key stays as it was";
}

TEST(BadIdentity, AHelloWithoutTheBackendsTicketIsRefusedAndTheTicketsArrivalConnectsAgain) {
  rooms::SimulationOptions options;
  // Setting a secret makes the service demand a signed ticket, so a client that has none is
  // refused.
  options.limits.ticketSecret = "lobby-secret";
  LobbyWorld world(options);
  Device& d = world.add("ana");
  ASSERT_TRUE(world.runUntil([&] { return d.app.log().contains("refused this client"); }));
  EXPECT_EQ(d.text("Canvas/Lobby/infoStatus"), "Status:Recusado(IdentityRefused)");

  // The ticket is signed with the service's own secret, names the same user and expires 600 s from
  // now. Handing it over is enough to connect again; the test makes no separate connect call.
  d.rooms().setIdentityTicket(issueTicket({1, "ana", "", "nao", static_cast<int64_t>(std::time(nullptr)) + 600}, "lobby-secret"));
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().isConnectedAndReady(); }));
  EXPECT_EQ(d.rooms().userId(), "ana");
}

}  // namespace
}  // namespace tarrow::test
