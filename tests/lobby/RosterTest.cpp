// The inside-room roster and the training room.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "lobby/PlayerListEntry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

// Three devices with different stored settings meet in one room. The rows are then checked from a
// member's side and from the master's side, since some buttons depend on who is looking.
TEST(Roster, NameColoursBadgesAndAddFriendButtonsFollowThePlayersProperties) {
  LobbyWorld world;
  struct Who {
    const char* name;
    const char* status;
    const char* addfriend;
    bool badge;
    Color nameColor;
  } table[] = {
      {"vera", "betavip", "true", true, PlayerListEntry::kVipColor},
      {"guto", "gm", "false", true, PlayerListEntry::kStaffColor},
      {"nina", "", "true", false, Color::white()},
  };
  std::vector<Device*> devices;
  for (const Who& w : table) {
    Stored s = playerSettings(w.name);
    s["status"] = w.status;
    s["addfriend"] = w.addfriend;
    // Only Vera is verified, while both she and Guto carry the status badge. This shows that the
    // two marks are independent of each other.
    s["verificado"] = std::string(w.name) == "vera" ? "sim" : "nao";
    s["avatar"] = "3";
    // join() would use the default settings, so add() takes the table's settings and the wait for
    // the lobby is done here.
    devices.push_back(&world.add(w.name, s));
    ASSERT_TRUE(world.runUntil([&] { return devices.back()->rooms().inLobby(); }));
  }
  Device& master = *devices[0];
  master.app.findObjectOfType<CnCCEvents>()->count = 1;
  master.lobby()->OnCreateRoomButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return master.rooms().inRoom(); }));
  std::string code = master.rooms().room()->name;
  for (Device* d : {devices[1], devices[2]}) {
    d->rooms().joinRoom(code);
    ASSERT_TRUE(world.runUntil([&] { return d->rooms().inRoom(); }));
  }
  // Gives player properties and roster updates still on their way time to arrive before rows are
  // compared.
  world.runFor(0.5);

  // Nina built her roster by joining: every row as the table says.
  Device& nina = *devices[2];
  auto& rows = *nina.lobby()->playerListEntries;
  ASSERT_EQ(rows.size(), 3u);
  for (const net::Player* p : nina.rooms().playerList()) {
    // Every nickname in the room comes from the table, so the search always finds an entry and can
    // be dereferenced directly.
    const Who& w = *std::find_if(std::begin(table), std::end(table), [&](const Who& x) { return p->nickname == x.name; });
    // Rows are keyed by actor number, whereas the colour checked below goes by the player's
    // `number`. The two must not be mixed up.
    PlayerListEntry& row = *rows.at(p->actorNumber);
    SCOPED_TRACE(w.name);
    EXPECT_EQ(row.vip->gameObject().activeSelf(), w.badge);
    EXPECT_EQ(row.PlayerNameText->color(), w.nameColor);
    EXPECT_EQ(row.PlayerColorImage->color(), PlayerListEntry::colorOf(p->number));
    EXPECT_EQ(row.verificado->gameObject().activeSelf(), std::string(w.name) == "vera");
    EXPECT_EQ(row.icon->sprite(), "avatar_3");
    // On Nina's device Vera is offered, Guto is not because his setting is "false", and Nina's own
    // row is not because she is the local player.
    bool offered = !p->isLocal && std::string(w.addfriend) != "false";
    EXPECT_EQ(row.addFriend->gameObject().activeSelf(), offered);
    EXPECT_FALSE(row.PlayerReadyButton->gameObject().activeSelf());
    EXPECT_FALSE(row.kick->gameObject().activeSelf()) << "only the master's rows of newcomers expel";
  }
  // The master's row carries a rich-text suffix after the nickname, so the whole string is
  // compared and not just the name.
  EXPECT_EQ(rows.at(nina.rooms().room()->masterActor)->PlayerNameText->text(), "vera<color=red>  (LIDER)</color>");

  // On the master, newcomers' rows expel; pressing one sends that player away.
  auto& masterRows = *master.lobby()->playerListEntries;
  // This reference is good only while Nina is in the room. The kick below removes her row, so it
  // is not used after that.
  PlayerListEntry& ninaRow = *masterRows.at(nina.rooms().localActor());
  ASSERT_TRUE(ninaRow.kick->gameObject().activeSelf());
  EXPECT_TRUE(ninaRow.addFriend->gameObject().activeSelf());
  // The setting of the player shown in the row decides, so Guto's "false" hides the button from
  // the master as well.
  EXPECT_FALSE(masterRows.at(devices[1]->rooms().localActor())->addFriend->gameObject().activeSelf());
  ninaRow.kick->click();
  ASSERT_TRUE(world.runUntil([&] { return !nina.rooms().inRoom(); }));
  // Nina's device and the master's learn of the exit separately, so each gets its own wait. Two
  // rows remain: Vera and Guto.
  ASSERT_TRUE(world.runUntil([&] { return master.lobby()->playerListEntries->size() == 2; }));

  // The add-friend button of a row stores the friend once and locks.
  PlayerListEntry& gutoOnVera = *masterRows.at(devices[1]->rooms().localActor());
  (void)gutoOnVera;
  Device& guto = *devices[1];
  // Actor numbers are the same on every device in a room, so Vera's own number finds her row in
  // Guto's roster.
  PlayerListEntry& veraOnGuto = *guto.lobby()->playerListEntries->at(master.rooms().localActor());
  ASSERT_TRUE(veraOnGuto.addFriend->gameObject().activeSelf());
  veraOnGuto.addFriend->click();
  // Each stored name is followed by "&", so even a single friend leaves a trailing separator.
  EXPECT_EQ(guto.app.settings().getString("friends"), "vera&");
  EXPECT_FALSE(veraOnGuto.addFriend->interactable());
  EXPECT_EQ(guto.notices, std::vector<std::string>{"Amigo Adicionado."});
}

TEST(Roster, ColoursByPlayerNumber) {
  // Numbers 0 to 7 have their own colours. Values outside that range, here 8 and -1, give black.
  const std::pair<int, Color> table[] = {
      {0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}, {2, {0, 0, 1, 1}}, {3, {1, 235.0f / 255, 4.0f / 255, 1}},
      {4, {0, 1, 1, 1}}, {5, {0.5f, 0.5f, 0.5f, 1}}, {6, {1, 0, 1, 1}}, {7, {1, 1, 1, 1}},
      {8, {0, 0, 0, 1}}, {-1, {0, 0, 0, 1}}};
  for (auto [number, color] : table) EXPECT_EQ(PlayerListEntry::colorOf(number), color) << number;
}

TEST(Training, LoadsTheTrainingScene3SecondsAfterJoiningUnlessLeftBefore) {
  LobbyWorld world;
  Device& d = world.join("tina");
  d.click("Canvas/Lobby/btn_treino");
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inRoom(); }));
  const net::CurrentRoom& room = *d.rooms().room();
  // With room for one player, the room is full as soon as its creator is in it. That is what lets
  // the start countdown begin without anybody else.
  EXPECT_EQ(room.maxPlayers, 1);
  EXPECT_FALSE(room.isOpen || room.isVisible);
  EXPECT_EQ(std::get<int32_t>(room.customProperties.at("mapa")), 2);
  EXPECT_EQ(d.text("Canvas/Lobby/JoinRandomRoomPanel/count"), "1/1");

  d.lobby()->OnLeaveGameButtonClicked();  // within the 3 s
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }));
  // Runs past the 3 s at which the start was due, so a start that was still pending would have
  // changed the scene.
  world.runFor(4.0);
  EXPECT_EQ(d.scene(), "__Loby");

  d.lobby()->MapTreining();  // without taking the leave back, the start stays cancelled
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inRoom(); }));
  world.runFor(4.0);
  EXPECT_EQ(d.scene(), "__Loby");
  d.lobby()->OnLeaveGameButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inLobby(); }));

  d.click("Canvas/Lobby/btn_treino");  // the button takes the leave back
  ASSERT_TRUE(world.runUntil([&] { return d.rooms().inRoom(); }));
  // The check at 2.5 s and the wait of at most 1 s after it bracket the start between 2.5 and 3.5
  // s after joining.
  world.runFor(2.5);
  EXPECT_EQ(d.scene(), "__Loby");
  EXPECT_TRUE(world.runUntil([&] { return d.scene() == "__treino"; }, 1.0));
}

}  // namespace
}  // namespace tarrow::test
