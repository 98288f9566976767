// Ranked matchmaking and duel rooms, several devices on one virtual clock over the real
// room server core.
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LobbyWorld.h"
#include "lobby/Catalogue.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

// Needs a device that is in a room, as room() is null outside one. A missing "mapa" or one that is
// not an int32_t throws, which fails the test.
int mapaOf(const Device& d) {
  return std::get<int32_t>(d.rooms().room()->customProperties.at("mapa"));
}

// Looks the index up in this device's own catalogue, in the ranked list; duel rooms use the same
// property as an index for custom().
std::string rankedScene(const Device& d) { return d.app.shared<Catalogue>().ranked(mapaOf(d))->NameScene; }

// Three devices that sit in the lobby before the test body starts; world comes first because the
// initialisers below it use it.
struct RankedTrio : ::testing::Test {
  LobbyWorld world;
  Device* a = &world.join("ana");
  Device* b = &world.join("bia");
  Device* c = &world.join("caio");

  /// Ana creates the room (her random join finds none), then the others join it.
  void fill() {
    // The presses are strictly in turn. Were Bia to press before Ana's room exists, she could open
    // a second one and neither would fill. The function stays void because ASSERT_TRUE returns
    // from it without a value.
    a->lobby()->OnJoinRandomRoomButtonClicked();
    ASSERT_TRUE(world.runUntil([&] { return a->rooms().inRoom(); }));
    for (Device* d : {b, c}) {
      d->lobby()->OnJoinRandomRoomButtonClicked();
      ASSERT_TRUE(world.runUntil([&] { return d->rooms().inRoom(); }));
    }
  }
};

TEST_F(RankedTrio, AFullRoomLoadsTheRankedCourseOnEveryDevice3SecondsLater) {
  fill();
  const net::CurrentRoom& room = *a->rooms().room();
  EXPECT_EQ(std::get<std::string>(room.customProperties.at("mod")), "rankead");
  EXPECT_EQ(room.maxPlayers, 3);
  EXPECT_EQ(room.propertiesListedInLobby, (std::vector<std::string>{"mapa", "mod"}));
  EXPECT_EQ(c->rooms().room()->name, room.name);
  // The pick stays below the last index: in a list of five entries it would be 0 to 3. A list of
  // one entry is the exception and gives 0, as the test with a single course shows.
  EXPECT_LT(mapaOf(*a), static_cast<int>(a->app.shared<Catalogue>().modgameRankead.size()) - 1);
  EXPECT_TRUE(c->shown("Canvas/Lobby/JoinRandomRoomPanel"));
  EXPECT_EQ(c->text("Canvas/Lobby/JoinRandomRoomPanel/count"), "3/3");
  EXPECT_FALSE(c->shown("Canvas/Lobby/InSideRoom")) << "ranked players never see the inside-room card";

  std::string course = rankedScene(*a);
  // Brackets the delay from both sides: nothing may load in the first 2.5 s, and the wait that
  // follows allows 2 s more, so the start must come between 2.5 and 4.5 s after fill().
  world.runFor(2.5);
  EXPECT_EQ(a->scene(), "__Loby") << "the start waits 3 s";
  ASSERT_TRUE(world.runUntil([&] { return a->scene() == course && b->scene() == course && c->scene() == course; }, 2));
  // Once the match starts, the room is closed and no longer listed, so nobody else is matched into
  // it.
  EXPECT_FALSE(a->rooms().room()->isOpen);
  EXPECT_FALSE(a->rooms().room()->isVisible);
}

TEST_F(RankedTrio, APlayerLeavingWithinTheDelayCallsTheStartOffUntilTheRoomFillsAgain) {
  fill();
  world.runFor(1.0);
  c->lobby()->OnLeaveGameButtonClicked();
  // Watches Ana's view of the room, not Caio's, because it is the players who remain that must
  // call the start off.
  ASSERT_TRUE(world.runUntil([&] { return a->rooms().room()->playerCount() == 2; }));
  // One second of the delay had passed, so the old start was due 2 s from about here; 4 s run well
  // past it.
  world.runFor(4.0);
  EXPECT_EQ(a->scene(), "__Loby");
  EXPECT_EQ(b->scene(), "__Loby");
  EXPECT_TRUE(a->rooms().room()->isOpen);
  EXPECT_FALSE(a->lobby()->LoadMap) << "re-armed for the next third player";

  // The room has to have stayed open for this to work: a closed one would send Duda to a room of
  // her own, and the name check below would fail.
  Device& d = world.join("duda");
  d.lobby()->OnJoinRandomRoomButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inRoom(); }));
  EXPECT_EQ(d.rooms().room()->name, a->rooms().room()->name);
  std::string course = rankedScene(*a);
  ASSERT_TRUE(world.runUntil([&] { return d.scene() == course && a->scene() == course; }, 4));
}

TEST_F(RankedTrio, ALostConnectionDropsThePendingStartAndReconnectsAfter30Seconds) {
  fill();
  world.runFor(1.0);
  // Makes sure that a start is pending before the connection is cut; without one, the check that
  // it was cancelled would prove nothing.
  ASSERT_TRUE(a->lobby()->LoadMap);
  // Stop and start follow each other with no virtual time between them. The server is therefore
  // back at once, and the 30 s that follow come from the client's wait, not from an absent server.
  world.sim.host().stop();
  world.sim.host().start();
  ASSERT_TRUE(world.runUntil([&] { return a->rooms().state() == net::ClientState::Disconnected; }));
  EXPECT_TRUE(a->app.log().contains("causa:: "));
  world.runFor(5.0);
  EXPECT_EQ(a->scene(), "__Loby") << "the ranked start was cancelled";
  // 5 s and 23 s make 28 s since the loss was seen, still short of 30. The next wait allows 4 s
  // more, up to 32.
  world.runFor(23.0);
  EXPECT_EQ(a->rooms().state(), net::ClientState::Disconnected) << "no reconnection before 30 s";
  ASSERT_TRUE(world.runUntil([&] { return a->rooms().inLobby() && b->rooms().inLobby(); }, 4));
  EXPECT_EQ(a->text("Canvas/Lobby/infoStatus"), "Status:Conectado('sa')");

  // The dropped start leaves nothing behind: the next full room starts.
  ASSERT_TRUE(world.runUntil([&] { return c->rooms().inLobby(); }, 2));
  fill();
  std::string course = rankedScene(*a);
  EXPECT_TRUE(world.runUntil([&] { return a->scene() == course && c->scene() == course; }, 4));
}

TEST_F(RankedTrio, AOneEntryRankedCatalogueAlwaysPlaysThatCourse) {
  // The shipped catalogue with a ranked list of one course, on every device.
  std::ifstream in(Catalogue::defaultFile(a->app));
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str());
  // The braces around the single name make a JSON array with one element, not a plain string.
  doc["ranked"] = {"FireTower"};
  // Every device has its own catalogue, so all three need the change, and before fill(), because
  // the room gets its "mapa" when it is opened. loadText() returns an empty text on success.
  for (Device* d : {a, b, c}) ASSERT_EQ(d->app.shared<Catalogue>().loadText(doc.dump(), "one ranked course"), "");
  fill();
  EXPECT_EQ(mapaOf(*a), 0);
  EXPECT_TRUE(world.runUntil([&] { return c->scene() == "FireTower"; }, 4));
}

TEST(Duel, TheDuelButtonJoinsAWaitingDuelRoomAndARankedPressKeepsOut) {
  LobbyWorld world;
  Device& host = world.join("hugo");
  Device& ranked = world.join("rafa");
  Device& guest = world.join("gabi");
  host.lobby()->NextAndBackMapa(true);  // the host's card shows entry 1
  host.lobby()->X1Doscria();
  ASSERT_TRUE(world.runUntil([&] { return host.rooms().inRoom(); }));
  const net::CurrentRoom& room = *host.rooms().room();
  // rfind with position 0 can only match at the start, so this tests for the prefix "x1@".
  EXPECT_EQ(room.name.rfind("x1@", 0), 0u);
  EXPECT_EQ(room.maxPlayers, 2);
  int mapa = mapaOf(host);
  EXPECT_EQ(mapa, 1) << "the course on its creator's card";
  EXPECT_TRUE(host.shown("Canvas/Lobby/InSideRoom"));
  EXPECT_TRUE(host.shown("Canvas/Lobby/InSideRoom/btn_stargamePersonalizado"));

  // A ranked press opens a ranked room of its own instead of landing cardless in the duel.
  ranked.lobby()->OnJoinRandomRoomButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return ranked.rooms().inRoom(); }));
  EXPECT_NE(ranked.rooms().room()->name, room.name);
  EXPECT_EQ(std::get<std::string>(ranked.rooms().room()->customProperties.at("mod")), "rankead");

  // Two rooms exist by now, the duel and Rafa's ranked one, so finding the host's room shows that
  // the duel button tells them apart.
  guest.lobby()->X1Doscria();
  ASSERT_TRUE(world.runUntil([&] { return guest.rooms().inRoom(); }));
  EXPECT_EQ(guest.rooms().room()->name, room.name);
  EXPECT_TRUE(guest.shown("Canvas/Lobby/InSideRoom/btn_sair"));
  EXPECT_EQ(guest.app.settings().getString("x1"), "true");
  EXPECT_EQ(guest.app.settings().getString("lastroom"), room.name);

  // Both cards show the room's "mapa"; the start plays it, whatever the host's card shows now.
  const ModGame* course = host.app.shared<Catalogue>().custom(mapa);
  EXPECT_EQ(guest.text("Canvas/Lobby/InSideRoom/Sala_P_tituloTxt"), course->NameMod);
  // Moves the host's card off entry 1 before the start, so that a start reading the card instead
  // of the room would load another course.
  host.lobby()->NextAndBackMapa(true);
  host.click("Canvas/Lobby/InSideRoom/btn_stargamePersonalizado");
  ASSERT_TRUE(world.runUntil([&] { return guest.scene() == course->NameScene; }));
  EXPECT_EQ(host.scene(), course->NameScene);
}

/// Hugo opens a duel room with the duel button; Gabi's duel button finds it.
struct DuelPair : ::testing::Test {
  LobbyWorld world;
  Device& host = world.join("hugo");
  Device& guest = world.join("gabi");

  // The host must be in his room before the guest presses, or her search could find nothing and
  // open a second room.
  void meet() {
    host.lobby()->X1Doscria();
    ASSERT_TRUE(world.runUntil([&] { return host.rooms().inRoom(); }));
    guest.lobby()->X1Doscria();
    ASSERT_TRUE(world.runUntil([&] { return guest.rooms().inRoom(); }));
  }
};

TEST_F(DuelPair, WhenTheHostDropsTheGuestMayStartOrLeave) {
  meet();
  host.rooms().disconnect();
  // Allows 15 s instead of the default 5 for the guest to be made master after the host is gone.
  ASSERT_TRUE(world.runUntil([&] { return guest.rooms().isMasterClient(); }, 15.0));
  EXPECT_TRUE(guest.shown("Canvas/Lobby/InSideRoom/btn_stargamePersonalizado"));
  EXPECT_TRUE(guest.shown("Canvas/Lobby/InSideRoom/btn_sair"));
  guest.click("Canvas/Lobby/InSideRoom/btn_sair");
  EXPECT_TRUE(world.runUntil([&] { return guest.rooms().inLobby(); }));
}

TEST_F(DuelPair, LeavingADuelRoomTakesTheDuelBonusKeyAlong) {
  meet();
  // The guest goes first, so both ways of leaving are covered: as a member while the host stays,
  // and as the last one in the room.
  for (Device* d : {&guest, &host}) {
    EXPECT_EQ(d->app.settings().getString("x1"), "true");
    d->lobby()->OnLeaveGameButtonClicked();
    // The key is checked only after the room is really gone on the device, not straight after the
    // click.
    ASSERT_TRUE(world.runUntil([&] { return d->rooms().room() == nullptr; }));
    EXPECT_FALSE(d->app.settings().hasKey("x1")) << "a later training or custom win would pay the duel bonus again";
  }
}

// Accepts either panel, since ranked players stay on JoinRandomRoomPanel while the other rooms
// show the InSideRoom card.
bool leaveShown(const Device& d) {
  return d.shown("Canvas/Lobby/InSideRoom/btn_sair") || d.shown("Canvas/Lobby/JoinRandomRoomPanel/btn_sair");
}

TEST(WayOut, ARankedPressThatWasNeverSentLeavesNoFlagBehind) {
  LobbyWorld world;
  // add() instead of join(), so that the press below comes before the device has reached the
  // lobby.
  Device& d = world.add("rui");
  d.lobby()->OnJoinRandomRoomButtonClicked();  // still connecting: nothing is sent
  EXPECT_FALSE(d.lobby()->mapas.Rankead);
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }));
  world.sim.host().stop();  // and during the wait for the reconnection
  world.sim.host().start();
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().state() == net::ClientState::Disconnected; }));
  d.lobby()->OnJoinRandomRoomButtonClicked();
  EXPECT_FALSE(d.lobby()->mapas.Rankead);
  // 32 s leave room for the 30 s wait before the client connects again.
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }, 32.0));

  // The duel room is where a leftover flag would show: ranked players don't get the InSideRoom
  // card, and this room needs it for its start and leave buttons.
  d.lobby()->X1Doscria();
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inRoom(); }));
  EXPECT_TRUE(d.shown("Canvas/Lobby/InSideRoom")) << "the duel room opens its card, with start and leave";
  EXPECT_TRUE(d.shown("Canvas/Lobby/InSideRoom/btn_stargamePersonalizado"));
  EXPECT_TRUE(leaveShown(d));
}

TEST(WayOut, EveryKindOfRoomShowsALeaveButton) {
  const struct {
    const char* what;
    std::function<void(Device&)> enter;
  } cases[] = {
      {"ranked", [](Device& d) { d.lobby()->OnJoinRandomRoomButtonClicked(); }},
      {"duel", [](Device& d) { d.lobby()->X1Doscria(); }},
      {"training", [](Device& d) { d.lobby()->MapTreining(); }},
      {"custom", [](Device& d) {
         d.app.findObjectOfType<CnCCEvents>()->count = 1;
         d.lobby()->OnCreateRoomButtonClicked();
       }},
      {"a kind this lobby does not know", [](Device& d) {
         // Goes straight to the client, past the lobby's own buttons, to get a "mod" that none of
         // them sets. The values are typed explicitly because readers fetch "mapa" as int32_t and
         // "mod" as std::string.
         net::RoomOptions o;
         o.maxPlayers = 4;
         o.customProperties = {{"mod", std::string("festa")}, {"mapa", int32_t{0}}};
         d.rooms().createRoom("festa", o);
       }},
  };
  for (const auto& c : cases) {
    // The same lines run for each case, so a failure has to name the one it belongs to.
    SCOPED_TRACE(c.what);
    // A fresh world for each case: no room or stored setting from the one before can decide where
    // the next press leads.
    LobbyWorld world;
    Device& d = world.join("rui");
    c.enter(d);
    ASSERT_TRUE(world.runUntil([&] { return d.rooms().inRoom(); }));
    EXPECT_TRUE(leaveShown(d));
  }
}

}  // namespace
}  // namespace tarrow::test
