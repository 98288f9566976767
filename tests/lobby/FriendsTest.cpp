// The friend panel: the stored list, the lookup, the rows and joining a friend's room.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "lobby/ListFriendUI.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {
namespace {

TEST(FriendIds, StoredListsSplitAtEveryAmpersandWithoutEmptyIds) {
  using V = std::vector<std::string>;
  // A list that yields no name still gives one id, "&null". No typed friend can clash with it,
  // since a name with '&' is never stored.
  EXPECT_EQ(LobbyMainPanel::friendIds("", false), V{"&null"});
  // The expected list needs its outer parentheses: the preprocessor would otherwise take the comma
  // inside the braces as a separator of macro arguments.
  EXPECT_EQ(LobbyMainPanel::friendIds("ana&bia&", true), (V{"ana", "bia"})) << "the trailing '&' ends the last name";
  EXPECT_EQ(LobbyMainPanel::friendIds("", true), V{"&null"});
  EXPECT_EQ(LobbyMainPanel::friendIds("&", true), V{"&null"}) << "an empty name typed once";
  EXPECT_EQ(LobbyMainPanel::friendIds("ana&&bia", true), (V{"ana", "bia"})) << "a list missing its last '&'";
}

// Joins three devices in the member initialisers, which run in declaration order, so world must
// stay first. All three have been joined one after another before a test body begins.
struct Friends : ::testing::Test {
  LobbyWorld world;
  Device* me = &world.join("eu");
  Device* inRoom = &world.join("ana");
  Device* idle = &world.join("bia");

  // Runs for a fixed time instead of polling, because a test that expects no rows has no condition
  // to wait for.
  void lookup() {
    me->click("Canvas/Lobby/btn_amigos");
    world.runFor(0.5);  // the answer comes within a few frames
  }
};

TEST_F(Friends, NoStoredListLooksUpNullAndShowsNothing) {
  // Starts empty, so a list of one entry proves that an answer really came; an empty panel alone
  // would look the same without any answer.
  struct Answer : net::RoomCallbacks {
    std::vector<net::FriendInfo> friends;
    void onFriendList(const std::vector<net::FriendInfo>& f) override { friends = f; }
  } answer;
  me->rooms().addCallbacks(&answer);
  lookup();
  // The client was given the address of a local object, so it is taken back before the first
  // ASSERT can return from the test.
  me->rooms().removeCallbacks(&answer);
  ASSERT_EQ(answer.friends.size(), 1u);
  EXPECT_EQ(answer.friends[0].userId, "&null");
  EXPECT_TRUE(friendRows(*me).empty());
  // Looking up "&null" must not write that placeholder, or an empty list, into the settings.
  EXPECT_FALSE(me->app.settings().hasKey("friends"));
}

TEST_F(Friends, RowsShowWhoIsOnlineAndJoinAFriendsRoom) {
  inRoom->app.findObjectOfType<CnCCEvents>()->count = 1;
  inRoom->lobby()->OnCreateRoomButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return inRoom->rooms().inRoom(); }));
  std::string room = inRoom->rooms().room()->name;
  me->app.settings().setString("friends", "ana&bia&ze&");
  me->click("Canvas/Lobby/btn_amigos");
  ASSERT_TRUE(world.runUntil([&] { return friendRows(*me).size() == 3; }));
  world.runFor(0.1);
  // Fetched again after the run: these are raw pointers to rows, and a later answer can replace
  // what the panel holds.
  auto list = friendRows(*me);
  ASSERT_EQ(list.size(), 3u) << "three friends, no blank row for the trailing '&'";
  EXPECT_EQ(list[0]->nome->text(), "ana");
  EXPECT_EQ(list[0]->online->text(), "<color=cyan>Online</color>");
  EXPECT_EQ(list[0]->nameRoom, room);
  EXPECT_TRUE(list[0]->joinButton()->interactable());
  EXPECT_EQ(list[1]->online->text(), "<color=cyan>Online</color>");
  EXPECT_FALSE(list[1]->joinButton()->interactable()) << "online but in no room";
  EXPECT_EQ(list[2]->online->text(), "<color=cyan>Offline</color>");
  EXPECT_FALSE(list[2]->joinButton()->interactable());
  EXPECT_TRUE(me->app.log().contains("Nome: bia  : bia Jogador Online"));
  EXPECT_TRUE(me->app.log().contains("Nome: ze  : ze Jogador Offline"));

  list[0]->joinButton()->click();
  ASSERT_TRUE(world.runUntil([&] { return me->rooms().inRoom(); }));
  EXPECT_EQ(me->rooms().room()->name, room);
  EXPECT_EQ(me->app.settings().getString("lastroom"), room);

  // Back in the lobby, the same room is refused from the row, with no time limit.
  me->lobby()->OnLeaveGameButtonClicked();
  ASSERT_TRUE(world.runUntil([&] { return me->rooms().inLobby(); }));
  me->lobby()->verificarAmigos();
  // Three rows are not enough here: the refusal needs a first row that already carries the name of
  // Ana's room.
  ASSERT_TRUE(world.runUntil([&] { return friendRows(*me).size() == 3 && !friendRows(*me)[0]->nameRoom.empty(); }));
  friendRows(*me)[0]->conectarSala();
  // Puts more than a minute between the two tries. The second is refused like the first, which
  // gives two equal notices below.
  world.runFor(61.0);
  friendRows(*me)[0]->conectarSala();
  world.runFor(0.5);
  EXPECT_TRUE(me->rooms().inLobby());
  // Compares the whole vector, so a missing, additional or different notice fails as well.
  EXPECT_EQ(me->notices, (std::vector<std::string>{"Você saiu ou foi Kikado da sala!", "Você saiu ou foi Kikado da sala!"}));
}

TEST_F(Friends, ATypedFriendIsConfirmedThroughTheHubStoredAndLookedUp) {
  me->click("Canvas/Lobby/btn_amigos");
  me->type("Canvas/Lobby/FriendsPanel/addAMigo", "bia");
  me->click("Canvas/Lobby/FriendsPanel/btn_adicionar");
  // Read with no time run since the click, so the name must be stored and the field emptied within
  // the click itself; only the rows need the wait below.
  EXPECT_EQ(me->app.settings().getString("friends"), "bia&");
  EXPECT_EQ(me->object("Canvas/Lobby/FriendsPanel/addAMigo")->getComponent<InputField>()->text(), "");
  ASSERT_TRUE(world.runUntil([&] { return !friendRows(*me).empty(); }));
  world.runFor(0.1);
  EXPECT_EQ(friendRows(*me)[0]->nome->text(), "bia");

  // Stored as typed, "x&y" would later be split into the two ids "x" and "y".
  me->type("Canvas/Lobby/FriendsPanel/addAMigo", "x&y");
  me->click("Canvas/Lobby/FriendsPanel/btn_adicionar");
  EXPECT_EQ(me->app.settings().getString("friends"), "bia&") << "a name that breaks the list is not stored";

  me->click("Canvas/Lobby/FriendsPanel/btn_excluir");
  // The key itself must go, not just its text, which brings the device back to the state of having
  // no stored list.
  EXPECT_FALSE(me->app.settings().hasKey("friends"));
  world.runFor(0.5);
  EXPECT_TRUE(friendRows(*me).empty()) << "the next answer, for \"&null\", empties the panel";
}

TEST_F(Friends, AHugeStoredListIsLookedUpWithinTheServiceLimitAndKept) {
  std::string huge;
  // "amigo0&" to "amigo4999&" make 48,890 characters; the 300-letter name and its '&' bring the
  // list to 5001 names and 49,191 characters.
  for (int i = 0; i < 5000; ++i) huge += "amigo" + std::to_string(i) + "&";
  huge += std::string(300, 'x') + "&";
  me->app.settings().setString("friends", huge);
  lookup();
  // Of the 5001 names 256 get a row. Only the lookup is cut short: the stored text is compared
  // whole below, so no friend is lost.
  EXPECT_EQ(friendRows(*me).size(), 256u);
  EXPECT_TRUE(me->app.log().contains("not looked up"));
  EXPECT_EQ(me->app.settings().getString("friends"), huge);
  // The lookup must not cost the device its place in the lobby either.
  EXPECT_TRUE(me->rooms().inLobby());
}

TEST_F(Friends, VisibilityButtonsStoreTheChoiceAndChangeOnlyTheLocalSet) {
  me->click("Canvas/Lobby/btn_amigos");
  auto* publico = me->object("Canvas/Lobby/FriendsPanel/btn_publico")->getComponent<Button>();
  auto* privado = me->object("Canvas/Lobby/FriendsPanel/btn_privado")->getComponent<Button>();
  // The button that can be pressed is the one that would change the choice: with "true" stored,
  // only privado is active.
  EXPECT_TRUE(privado->interactable() && !publico->interactable()) << "set from the stored \"true\" at login";
  privado->click();
  EXPECT_EQ(me->app.settings().getString("addfriend"), "false");
  EXPECT_TRUE(publico->interactable() && !privado->interactable());
  // The property holds the text "false", not a bool, matching what the settings store.
  EXPECT_EQ(me->rooms().localPlayerProperties().at("addfriend"), net::Value(std::string("false")));
  publico->click();
  EXPECT_EQ(me->app.settings().getString("addfriend"), "true");
}

}  // namespace
}  // namespace tarrow::test
