// Custom rooms: the card check, creation by code, joining by a typed code, the "lastroom"
// refusal and its release, and how a custom room ends with its master.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "lobby/Catalogue.h"
#include "lobby/PlayerListEntry.h"
#include "lobby/RoomKinds.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

// Plays custom rooms from end to end with several lobby devices on one simulated host. The fixture
// brings an owner and a guest into the lobby; create() lets the owner make a room by its buttons,
// and enter() lets another device type the code. The tests then compare what the client knows
// about the room with what the lobby shows, stores and logs. Cards are followed through
// roomCardsSpent, which must grow when a room is really made and not when one is merely asked for.
constexpr const char* kNoCard =
    "Você não possui Cartão para Criar sala, vá até a loja e compre um cartão de sala personalizada!";

// Writes the card count to both the profile and the menu's hub, so the two agree whichever one the
// lobby consults.
void giveCards(Device& d, int cards) {
  d.app.shared<InfoPlayerNetwork>().cardRoom = cards;
  d.app.findObjectOfType<CnCCEvents>()->count = cards;
}

/// The code the device's next custom room will get (same generator state).
std::string nextCode(Device& d) {
  // Drawing from a copy leaves the device's own generator where it was. The prediction holds as
  // long as the device draws nothing else before it makes its code.
  Random copy = d.app.random();
  return roomCode(copy);
}

struct CustomRoom : ::testing::Test {
  // Declared before owner and guest, which are initialised by joining it.
  LobbyWorld world;
  Device* owner = &world.join("olga");
  Device* guest = &world.join("gil");

  std::string create() {
    giveCards(*owner, 1);
    owner->click("Canvas/Lobby/btn_personalizado");
    owner->click("Canvas/Lobby/CreateOrJoinRoom/btn_criar");
    EXPECT_TRUE(world.runUntil([&] { return owner->rooms().inRoom(); }));
    // EXPECT_TRUE does not end the helper, so an empty name is returned if no room was made;
    // reading the room would otherwise go through a null pointer.
    return owner->rooms().inRoom() ? owner->rooms().room()->name : std::string();
  }
  void enter(Device& d, const std::string& code) {
    // The card stays open after a refused code; it lies over the lobby's buttons.
    if (!d.shown("Canvas/Lobby/CreateOrJoinRoom")) d.click("Canvas/Lobby/btn_personalizado");
    d.type("Canvas/Lobby/CreateOrJoinRoom/Sala_C_codigoSala", code);
    d.click("Canvas/Lobby/CreateOrJoinRoom/btn_entrar");
  }
};

TEST_F(CustomRoom, WithoutACardTheNoticeShowsAndNothingIsAsked) {
  giveCards(*owner, 0);
  // Calls the handler directly, so the refusal is shown to come from the handler and not from a
  // hidden or blocked button.
  owner->lobby()->OnCreateRoomButtonClicked();
  world.runFor(0.5);
  EXPECT_EQ(owner->notices, std::vector<std::string>{kNoCard});
  EXPECT_TRUE(owner->roomCardsSpent.empty());
  EXPECT_TRUE(owner->rooms().inLobby());
}

TEST_F(CustomRoom, ACardCreatesAHiddenRoomNamedByItsCodeAndIsSpentOnIt) {
  // Moves off entry 0 so that the room's "mapa" value of 1 can be told from a default.
  owner->lobby()->NextAndBackMapa(true);  // entry 1 on the card
  std::string code = create();
  EXPECT_EQ(owner->roomCardsSpent, std::vector<int>{1});
  const net::CurrentRoom& room = *owner->rooms().room();
  EXPECT_EQ(code.size(), 4u);
  EXPECT_FALSE(room.isVisible);
  EXPECT_EQ(room.playerTtlMs, 10000);
  EXPECT_EQ(room.maxPlayers, owner->lobby()->mapas.maxPlayerSelectd);
  EXPECT_EQ(std::get<int32_t>(room.customProperties.at("mapa")), 1);
  EXPECT_TRUE(owner->shown("Canvas/Lobby/InSideRoom"));
  EXPECT_EQ(owner->text("Canvas/Lobby/InSideRoom/Sala_P_codsala"), code);
  EXPECT_EQ(owner->text("Canvas/Lobby/InSideRoom/Sala_P_tituloTxt"), owner->app.shared<Catalogue>().custom(1)->NameMod);
  // The code is remembered on entry, not on leaving, and for the room's own creator too.
  EXPECT_EQ(owner->app.settings().getString("lastroom"), code);
}

TEST_F(CustomRoom, AClashingCodeIsDrawnAgainAndTheCardGoesOnTheRoomMade) {
  std::string taken = nextCode(*owner);
  // The guest takes the predicted code through the room client itself, past the lobby's card
  // check, so the owner's first draw is bound to clash.
  ASSERT_TRUE(guest->rooms().createRoom(taken, roomOptions(roomkinds::custom, 0, 4)));
  ASSERT_TRUE(world.runUntil([&] { return guest->rooms().inRoom(); }));
  giveCards(*owner, 1);
  owner->lobby()->OnCreateRoomButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return owner->rooms().inRoom(); }));
  EXPECT_NE(owner->rooms().room()->name, taken);
  EXPECT_EQ(guest->rooms().room()->playerCount(), 1) << "the owner did not walk into the other room";
  // Two creations were tried, but a single card was spent, on the one that succeeded.
  EXPECT_EQ(owner->roomCardsSpent, std::vector<int>{1});
  EXPECT_TRUE(owner->notices.empty());
  EXPECT_TRUE(owner->shown("Canvas/Lobby/InSideRoom"));
}

TEST_F(CustomRoom, ACreationThatMakesNoRoomSpendsNoCard) {
  giveCards(*owner, 1);
  owner->lobby()->OnCreateRoomButtonClicked();
  owner->lobby()->OnCreateRoomButtonClicked();  // a second press while the first is on its way
  world.sim.host().stop();                      // the request never reaches a server
  world.sim.host().start();
  ASSERT_TRUE(world.runUntil([&] { return owner->rooms().state() == net::ClientState::Disconnected; }));
  // 32 s covers the 30 s wait before the lobby connects again.
  ASSERT_TRUE(world.runUntil([&] { return owner->rooms().inLobby(); }, 32.0));
  EXPECT_TRUE(owner->roomCardsSpent.empty());
  EXPECT_FALSE(owner->rooms().inRoom());

  std::string code = create();  // the card is still there for the next try
  EXPECT_FALSE(code.empty());
  // One spend in the whole test: the presses whose request was lost have added none, not even
  // after the reconnection.
  EXPECT_EQ(owner->roomCardsSpent, std::vector<int>{1});
}

TEST_F(CustomRoom, ALowerCaseCodeJoinsAndTheRosterMarksTheLeader) {
  std::string code = create();
  std::string lower = code;
  // The digits pass through tolower unchanged, so just the two letters differ from the real code.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
  enter(*guest, lower);
  ASSERT_TRUE(world.runUntil([&] { return guest->rooms().inRoom(); }));
  EXPECT_EQ(guest->rooms().room()->name, code);
  EXPECT_FALSE(guest->shown("Canvas/Lobby/InSideRoom/btn_stargamePersonalizado"));
  EXPECT_EQ(guest->text("Canvas/Lobby/InSideRoom/Sala_P_jogaodres"), "2/" + std::to_string(owner->rooms().room()->maxPlayers));
  // The owner hears of the new player in its own time, so the guest being inside is not enough to
  // check the owner's text.
  ASSERT_TRUE(world.runUntil([&] { return owner->rooms().room()->playerCount() == 2; }));
  EXPECT_EQ(owner->text("Canvas/Lobby/InSideRoom/Sala_P_jogaodres").substr(0, 2), "2/");

  auto& rows = *guest->lobby()->playerListEntries;
  ASSERT_EQ(rows.size(), 2u);
  // The rows are keyed by actor number, so the leader's row is found through the room's master and
  // not by position.
  int masterActor = guest->rooms().room()->masterActor;
  EXPECT_EQ(rows.at(masterActor)->PlayerNameText->text(), "olga<color=red>  (LIDER)</color>");
  EXPECT_EQ(rows.at(guest->rooms().localActor())->PlayerNameText->text(), "gil");
}

TEST_F(CustomRoom, TheCountShowsThePlayersPresentNotThePlacesKept) {
  std::string code = create();
  // The room size is taken from the room, so the comparison covers the full text and does not
  // depend on the card's default size.
  const std::string places = "/" + std::to_string(owner->rooms().room()->maxPlayers);
  enter(*guest, code);
  ASSERT_TRUE(world.runUntil([&] { return owner->text("Canvas/Lobby/InSideRoom/Sala_P_jogaodres") == "2" + places; }));
  guest->lobby()->OnLeaveGameButtonClicked();  // keeps its place for the room's 10 s
  // The text falls to 1 at once while playerCount() stays at 2, because the room still counts a
  // player whose place is kept.
  ASSERT_TRUE(world.runUntil([&] { return owner->text("Canvas/Lobby/InSideRoom/Sala_P_jogaodres") == "1" + places; }));
  EXPECT_EQ(owner->rooms().room()->playerCount(), 2) << "the place is still kept";
  // 11 s is just over the 10 s for which the place is kept. The shown count must not drop a second
  // time when the place expires.
  ASSERT_TRUE(world.runUntil([&] { return owner->rooms().room()->playerCount() == 1; }, 11.0));
  EXPECT_EQ(owner->text("Canvas/Lobby/InSideRoom/Sala_P_jogaodres"), "1" + places);
  EXPECT_EQ(owner->lobby()->playerListEntries->size(), 1u);
}

TEST_F(CustomRoom, TheLastRoomIsRefusedByCodeUntil60SecondsAfterTheRefusal) {
  std::string code = create();
  enter(*guest, code);
  ASSERT_TRUE(world.runUntil([&] { return guest->rooms().inRoom(); }));
  guest->lobby()->OnLeaveGameButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return guest->rooms().inLobby(); }));

  enter(*guest, code);
  world.runFor(1.0);
  EXPECT_FALSE(guest->rooms().inRoom());
  EXPECT_EQ(guest->notices, std::vector<std::string>{"Você saiu ou foi kikado, aguarde 60s"});
  // 1 + 58 = 59 s after the refused try, so the code is still barred.
  world.runFor(58.0);
  EXPECT_EQ(guest->app.settings().getString("lastroom"), code);
  // At 60.5 s the stored code is replaced by "0", which matches no room code, and the same code is
  // accepted again.
  world.runFor(1.5);
  EXPECT_EQ(guest->app.settings().getString("lastroom"), "0");
  enter(*guest, code);
  EXPECT_TRUE(world.runUntil([&] { return guest->rooms().inRoom(); }));
}

TEST_F(CustomRoom, AWrongOrOverLongCodeEndsInALogLineOnly) {
  // Room codes contain no 9, so this one cannot belong to a room by chance.
  enter(*guest, "z9z9");
  world.runFor(0.5);
  EXPECT_TRUE(guest->rooms().inLobby());
  EXPECT_TRUE(guest->app.log().contains("ErroRoom: "));
  EXPECT_EQ(guest->text("Canvas/Lobby/infoStatus"), "Status:Conectado('sa')");

  // Far longer than a code. It is turned down with a log line of its own, unlike the well-formed
  // code above, which ends as a room error.
  enter(*guest, std::string(40, 'A'));
  world.runFor(0.5);
  EXPECT_TRUE(guest->rooms().inLobby());
  EXPECT_TRUE(guest->app.log().contains("codigo invalido"));
  EXPECT_TRUE(guest->notices.empty());
}

TEST_F(CustomRoom, TheMasterLeavingSendsEveryoneElseAway) {
  std::string code = create();
  enter(*guest, code);
  ASSERT_TRUE(world.runUntil([&] { return guest->rooms().inRoom(); }));
  owner->click("Canvas/Lobby/InSideRoom/btn_sair");
  ASSERT_TRUE(world.runUntil([&] { return guest->rooms().inLobby(); }));
  EXPECT_TRUE(guest->app.log().contains("expelled from the room"));
  EXPECT_TRUE(guest->app.log().contains("sai da sala"));
  EXPECT_FALSE(guest->shown("Canvas/Lobby/InSideRoom"));
  // The roster exists just while the device is in a room; leaving has to reset it so that no rows
  // of the old room remain.
  EXPECT_FALSE(guest->lobby()->playerListEntries.has_value());
}

TEST_F(CustomRoom, ANewMasterOfACustomRoomSendsEveryoneAway) {
  std::string code = create();
  Device& third = world.join("tito");
  for (Device* d : {guest, &third}) {
    enter(*d, code);
    ASSERT_TRUE(world.runUntil([&] { return d->rooms().inRoom(); }));
  }
  // Unlike the leave button, a plain disconnection does not expel the others first, so the master
  // role passes to one of them.
  owner->rooms().disconnect();  // the master drops out without leaving
  // Which of the two becomes master is left open: the wait ends when either is out, and the extra
  // second shows that the other stays.
  ASSERT_TRUE(world.runUntil([&] { return !guest->rooms().inRoom() || !third.rooms().inRoom(); }, 15));
  world.runFor(1.0);
  // Adds the two answers as 0 or 1, so 2 would mean nobody was sent away and 0 that the new master
  // left as well.
  int stillIn = guest->rooms().inRoom() + third.rooms().inRoom();
  EXPECT_EQ(stillIn, 1) << "only the new master stays";
  Device& newMaster = guest->rooms().inRoom() ? *guest : third;
  EXPECT_TRUE(newMaster.rooms().isMasterClient());
}

}  // namespace
}  // namespace tarrow::test
