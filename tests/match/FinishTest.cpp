// How races and eliminations end: on each member's own device, from what it has seen, with
// the first finisher of a race settled by the room server. Three devices, the room-server
// core over loopback, shipped courses, one virtual clock.
#include <map>

#include <gtest/gtest.h>

#include "MatchGame.h"
#include "economy/Network_BasePlayer.h"
#include "economy/emojis_Network.h"
#include "match/FinishInformative.h"
#include "match/FirstFinisherClaim.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/FollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/ui/CanvasGroup.h"
#include "server/rooms/ServerLimits.h"

namespace tarrow::testing {
namespace {

constexpr const char* kRun = "JungleTraining";     // race, 120 s clock
constexpr const char* kElimination = "FireTower";  // fire dissolve

// Adds match-ending helpers to MatchGame. The latency is one way, so the default of 0.05 s means a
// 0.1 s round trip between a device and the server.
class FinishTest : public ::testing::Test, public MatchGame {
 protected:
  explicit FinishTest(double oneWayLatency = 0.05) : MatchGame(oneWayLatency) {}

  // Returns null both when nobody has won and when two devices claim the win, so a non-null result
  // means exactly one winner. Matching the "win@" prefix makes it work for any room kind:
  // "win@custom" counts, "loser@custom" does not.
  App* winnerDevice() {
    App* found = nullptr;
    for (App* d : devices)
      if (result(*d).rfind("win@", 0) == 0) {
        if (found) return nullptr;  // two winners
        found = d;
      }
    return found;
  }
  bool allFinished() {
    for (App* d : devices)
      if (!own(*d)->net.finishGame) return false;
    return true;
  }
  /// Runs until every device shows the end-of-match panel; the seconds each took from `since`.
  std::map<App*, double> endPanels(double timeout) {
    // Times count from the call, so call it at the moment being measured. A device is entered
    // once, when its panel is first seen. On timeout the map holds just the devices that made it,
    // which is why callers assert its size before reading it.
    std::map<App*, double> at;
    double from = sim.now();
    sim.runUntil([&] {
      for (App* d : devices)
        if (!at.count(d) && shown(sceneOf(*d)->canvas_playerWin)) at[d] = sim.now() - from;
      return at.size() == devices.size();
    }, timeout);
    return at;
  }
};

TEST_F(FinishTest, RankedRaceOfThreeBotsHasOneWinnerAndEveryoneReturnsToTheLobby) {
  App& ana = addPlayer("Ana", true);
  addPlayer("Bia", true);
  addPlayer("Caio", true);
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  // The loss is stored before anyone has finished, so a device that drops out needs no further
  // step to be counted as a loser; a win has to replace this value.
  for (App* d : devices) EXPECT_EQ(result(*d), "loser@rankead") << "an abandoned ranked match counts as lost";

  // Each finisher celebrates four times, 2 s apart, from its own device.
  std::map<App*, double> finishedAt;
  std::map<App*, int> celebrations;
  // With bursts at 0, 2, 4 and 6 s after a finish, a count at 6.5 s finds all four. Each device is
  // timed from its own finish, and its count is taken once. The effects helper counts live
  // objects, so taking the count much later could miss bursts that have since disappeared.
  ASSERT_TRUE(sim.runUntil([&] {
    for (App* d : devices) {
      if (!finishedAt.count(d) && own(*d)->net.finishGame) finishedAt[d] = sim.now();
      if (finishedAt.count(d) && !celebrations.count(d) && sim.now() - finishedAt[d] > 6.5)
        celebrations[d] = effects(*d, "CelebrationEffect");
    }
    return celebrations.size() == devices.size();
  }, mode(ana).TimeGame));
  // The checks below rely on time being left: when the clock runs out the end panel follows, and
  // canvas_playerWin is expected to be hidden here.
  ASSERT_GT(mode(ana).Timer, 0.0) << "the bots beat the clock";

  App* winner = winnerDevice();
  ASSERT_NE(winner, nullptr) << "exactly one device records the win";
  const std::string name = winner->shared<InfoPlayerNetwork>().namePlayer;
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    bool won = d == winner;
    EXPECT_EQ(result(*d), won ? "win@rankead" : "loser@rankead");
    EXPECT_EQ(shown(sceneOf(*d)->Canvas_Win), won);
    EXPECT_EQ(shown(sceneOf(*d)->Canvas_Loser), !won);
    EXPECT_EQ(own(*d)->net.anim->getBool("Dance"), won);
    EXPECT_EQ(winnerText(*d), name) << "PlayerWin reached everyone";
    EXPECT_EQ(celebrations[d], 4);
    EXPECT_FALSE(own(*d)->net.alive);
    // Each device has counted all three finishers, itself included, so the finish messages have
    // crossed in every direction.
    EXPECT_EQ(mode(*d).Count_Finish, 3);
    // Put at the arrival point's height where it crossed the line.
    Vec3 at = own(*d)->transform().position();
    EXPECT_NEAR(at.y, d->find("SpawnChegada")->transform().position().y, 0.05f);
    // Height comes from SpawnChegada, but depth is compared with the Finish volume, as the player
    // keeps the place where it crossed. The sideways position is left unchecked because it depends
    // on the bot's path.
    EXPECT_LT(std::abs(at.z - d->find("Finish")->transform().position().z), 1.5f);
    EXPECT_FALSE(own(*d)->characterActor->enabled());
    EXPECT_EQ(sceneOf(*d)->Mobile_controller->alpha(), 0.0f);
    EXPECT_FALSE(shown(sceneOf(*d)->canvas_playerWin)) << "the end panel waits for the clock";
  }
  EXPECT_EQ(winner->findShared<InfoPlayerNetwork>()->namePlayer, name);
  // The claim kept in the room holds the first finisher's actor number as an int32. Comparing it
  // with the winner's own number ties the device's stored result to the record that settled first
  // place.
  EXPECT_EQ(winner->shared<net::RoomClient>().room()->customProperties.at(FirstFinisherClaim::kRoomKey),
            net::Value(int32_t(room(*winner).localActor())));

  // The end-of-match panel: 3 s after the clock runs out, on every device.
  ASSERT_TRUE(sim.runUntil([&] { return mode(ana).Timer <= 0.0; }, mode(ana).TimeGame));
  // Measured from the step in which Ana's clock reached zero. The 0.2 s tolerance below leaves
  // room for the other devices' clocks being slightly apart.
  std::map<App*, double> panels = endPanels(5.0);
  ASSERT_EQ(panels.size(), devices.size());
  for (auto& [d, seconds] : panels) EXPECT_NEAR(seconds, 3.0, 0.2) << d->device();
  for (App* d : devices) EXPECT_EQ(result(*d), d == winner ? "win@rankead" : "loser@rankead");

  // Leaving: the winner by the win panel's button, the others by the scene's leave button.
  own(*winner)->desactiveCanvas_Finish();
  for (App* d : devices)
    if (d != winner) sceneOf(*d)->VoltarAoLoby();
  ASSERT_TRUE(everyoneInLobby(10.0)) << "room left → disconnected → \"loading\" → the lobby";
  for (App* d : devices) {
    EXPECT_EQ(result(*d), d == winner ? "win@rankead" : "loser@rankead") << "the lobby credits this";
    // Neither way of leaving may set the quit mark, which belongs to the quit button and to losing
    // focus.
    EXPECT_FALSE(d->settings().hasKey("quit"));
  }
}

TEST_F(FinishTest, RaceClockRunningOutWithNobodyThroughIsALossForAll) {
  App& ana = addPlayer("Ana");
  addPlayer("Bia");
  addPlayer("Caio");
  // None of the three is a bot and nothing moves them, so nobody can reach the line and the clock
  // alone ends the race.
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  // Each device runs its own timer, so all of them must reach zero. The limit is the full course
  // time plus 2 s: on the 120 s course, 122 s.
  ASSERT_TRUE(sim.runUntil([&] {
    for (App* d : devices)
      if (mode(*d).Timer > 0.0) return false;
    return true;
  }, mode(ana).TimeGame + 2.0));
  std::map<App*, double> panels = endPanels(5.0);
  ASSERT_EQ(panels.size(), devices.size());
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_EQ(winnerText(*d), "Ninguem Ganhou");
    EXPECT_EQ(result(*d), "loser@rankead");
    EXPECT_TRUE(shown(sceneOf(*d)->Canvas_Loser));
    EXPECT_FALSE(shown(sceneOf(*d)->btn_proximoJogador));
    EXPECT_TRUE(mode(*d).Finish);
    EXPECT_NEAR(panels[d], 3.0, 0.2);
    EXPECT_FALSE(own(*d)->characterActor->enabled()) << "the race is over for everyone";
  }
}

TEST_F(FinishTest, EliminationLastOneOutWinsAndEndsTheMatchForEveryone) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& caio = addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kElimination));
  const Vec3 lava(10.0f, -1.0f, 20.0f);  // in the death volume over the lava pool

  own(ana)->characterActor->teleport(lava);
  sim.runFor(0.3);
  EXPECT_TRUE(own(ana)->net.finishGame);
  EXPECT_TRUE(shown(sceneOf(ana)->Canvas_Loser));
  EXPECT_EQ(result(ana), "loser@rankead");
  EXPECT_TRUE(ana.log().contains("players: 2"));
  // The fire dissolve: the fire mesh shows and its cut-off falls by 1 per second.
  Renderer* fire = own(ana)->net.Mesh_effectFire->getComponent<Renderer>();
  EXPECT_TRUE(shown(own(ana)->net.Mesh_effectFire));
  float cutoff = fire->material().getFloat("_Cutoff");
  sim.runFor(0.5);
  EXPECT_NEAR(cutoff - fire->material().getFloat("_Cutoff"), 0.5f, 0.03f);
  sim.runFor(0.6);  // through: the character shatters, on its own device and on the others
  EXPECT_TRUE(own(ana)->net.activeEffectDead);
  EXPECT_FALSE(shown(own(ana)->net.Mesh_effectFire));
  EXPECT_FALSE(shown(own(ana)->net.MeshPrincipal));
  EXPECT_EQ(effects(ana, "ShatterEffect"), 1);
  sim.runFor(0.2);
  for (App* d : {&bia, &caio}) {
    Player_NetConfig* copy = copyOf(*d, ana);
    EXPECT_FALSE(shown(copy->net.MeshPrincipal)) << d->device();
    EXPECT_EQ(effects(*d, "ShatterEffect"), 1) << d->device();
    EXPECT_TRUE(copy->characterActor->capsule()->isTrigger());
  }
  // NewPositionDead: 2 s after the shatter the copy is put at the world origin.
  EXPECT_TRUE(sim.runUntil([&] { return copyOf(bia, ana)->transform().position() == Vec3(0.0f); }, 2.5));

  own(bia)->characterActor->teleport(lava);
  sim.runFor(0.3);
  EXPECT_EQ(result(bia), "loser@rankead");
  EXPECT_TRUE(shown(sceneOf(bia)->Canvas_Loser));
  EXPECT_FALSE(mode(caio).Finish);
  for (App* d : devices) EXPECT_FALSE(shown(sceneOf(*d)->canvas_playerWin));

  own(caio)->characterActor->teleport(lava);
  // Judged once the news of anyone out in the same moment could have come in, and confirmed
  // by the room server.
  ASSERT_TRUE(sim.runUntil([&] { return result(caio) == "win@rankead"; }, 1.0));
  EXPECT_TRUE(caio.log().contains("players: 0"));
  EXPECT_TRUE(shown(sceneOf(caio)->Canvas_Win));
  std::map<App*, double> panels = endPanels(5.0);
  ASSERT_EQ(panels.size(), devices.size());
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_TRUE(mode(*d).Finish) << "FINISHGame ended the match";
    EXPECT_EQ(winnerText(*d), "Caio");
    EXPECT_EQ(result(*d), d == &caio ? "win@rankead" : "loser@rankead");
    EXPECT_NEAR(panels[d], 3.0, 0.2);  // 3 s from the win
  }
}

TEST_F(FinishTest, IceCoursesDissolveInIce) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::custom, "BattleIce"));
  // Only Ana falls, so an effect seen on Bia's device must come from Ana's copy there.
  own(ana)->characterActor->teleport(Vec3(30.0f, -14.0f, 33.0f));  // fallen out, far below the arena
  // Half a second is about midway through the dissolve, while the ice mesh is still visible.
  // Waiting until the effect was over would find it hidden again.
  sim.runFor(0.5);
  EXPECT_TRUE(shown(own(ana)->net.Mesh_EffectIce));
  EXPECT_FALSE(shown(own(ana)->net.Mesh_effectFire));
  ASSERT_TRUE(sim.runUntil([&] { return own(ana)->net.activeEffectDead; }, 1.0)) << "through in about a second";
  ASSERT_TRUE(sim.runUntil([&] { return effects(bia, "ShatterEffect") == 1; }, 1.0));
  // The shatter counted on Bia's device belongs to Ana's copy; this checks that it did not also
  // mark Bia's own player as dead.
  EXPECT_FALSE(own(bia)->net.activeEffectDead) << "the survivor keeps her body";
}

TEST_F(FinishTest, DeathVolumeRespawnsAtTheLastCheckpointElseEndsTheRaceWhereThePlayerIs) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::custom, kRun));
  // The respawn point is the checkpoint's first child, not the checkpoint itself. The player's
  // checkPoint must refer to that child, which is where the fall sends her back.
  GameObject* respawn = ana.find("Checkpoint0")->transform().child(0);

  putInto(ana, "Checkpoint0");
  sim.runFor(0.5);
  EXPECT_EQ(own(ana)->checkPoint.get(), respawn);
  // Both players fall from the same spot at the same moment, so the checkpoint Ana touched is the
  // one difference that can explain the two outcomes.
  for (App* d : {&ana, &bia}) own(*d)->characterActor->teleport(Vec3(0.0f, -14.0f, 43.0f));  // falling out
  sim.runFor(0.3);

  EXPECT_TRUE(own(ana)->net.alive) << "back in the race";
  EXPECT_FALSE(own(ana)->net.finishGame);
  EXPECT_LT(glm::distance(own(ana)->transform().position(), respawn->transform().position()), 0.5f);
  EXPECT_FALSE(own(bia)->net.alive);
  EXPECT_TRUE(own(bia)->net.finishGame);
  EXPECT_NEAR(own(bia)->transform().position().y, -14.0f, 0.3f) << "ended where she was, height unchanged";
  EXPECT_FALSE(shown(own(bia)->emojis_net->canvasGeral)) << "no more emojis once out";
  EXPECT_TRUE(shown(own(ana)->emojis_net->canvasGeral));
  EXPECT_EQ(result(bia), "loser@custom") << "falling out is no way to win, even with nobody through";
  EXPECT_TRUE(shown(sceneOf(bia)->Canvas_Loser));
  EXPECT_TRUE(winnerText(ana).empty());
  // The checks so far read mostly each player's own device. This second run lets Bia's finish
  // reach Ana's device before her copy and the count are examined there.
  sim.runFor(0.3);
  EXPECT_FALSE(copyOf(ana, bia)->net.alive);
  // One, not two: Ana's own fall ended in a respawn and must not count as a finish.
  EXPECT_EQ(mode(ana).Count_Finish, 1);
}

TEST_F(FinishTest, FocusLossInARankedMatchOfTwoFinishesAndLeavesAsALoss) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  ana.setFocus(false);
  // Checked without running the clock: finishing and marking the exit must happen inside the focus
  // call itself, since a device that loses focus may get no further frames.
  EXPECT_TRUE(own(ana)->net.finishGame);
  EXPECT_TRUE(own(ana)->saiu);
  EXPECT_EQ(ana.settings().getString("quit"), "1");
  ASSERT_TRUE(sim.runUntil([&] { return ana.scenes().activeName() == "__Loby"; }, 10.0));
  EXPECT_EQ(result(ana), "loser@rankead");
  // Bia's device can learn of the finish only while Ana is still in the room, so the order
  // matters: finish first, then leave.
  EXPECT_EQ(mode(bia).Count_Finish, 1) << "told with PlayerFinish before leaving";
  EXPECT_TRUE(room(bia).inRoom());
}

TEST_F(FinishTest, FocusLossAloneInTheRoomChangesNothing) {
  App& ana = addPlayer("Ana");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  ana.setFocus(false);
  // Time for a delayed exit to show itself; checking straight after the focus call could miss one.
  sim.runFor(0.5);
  EXPECT_FALSE(own(ana)->net.finishGame);
  EXPECT_FALSE(ana.settings().hasKey("quit"));
  EXPECT_TRUE(room(ana).inRoom());
}

TEST_F(FinishTest, SpectatingNeedsTwoMembersAndSomeoneStillRacing) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::custom, kRun));
  // Fetched once and reused in both halves, because Ana stays in the course scene throughout.
  FollowCamera* cam = own(ana)->my_cam.get();
  // Both out: every pick is a dead player and the camera keeps its target.
  for (App* d : {&ana, &bia}) own(*d)->characterActor->teleport(Vec3(0.0f, -14.0f, 43.0f));
  sim.runFor(0.5);
  // Picks are random, so a single press could keep the target by luck; ten presses make a wrong
  // switch much more likely to show.
  for (int i = 0; i < 10; ++i) own(ana)->AssistirProximoJogador();
  EXPECT_EQ(cam->target(), &own(ana)->gameObject());

  // With one member left nothing is picked, even a racer.
  sceneOf(bia)->VoltarAoLoby();
  // Waits until Ana's own view of the room has dropped to one member, since that is the condition
  // this half depends on.
  ASSERT_TRUE(sim.runUntil([&] { return room(ana).room()->playerCount() == 1; }, 5.0));
  // Ana is made a valid racer again, so a dead pick can no longer explain an unchanged camera;
  // what is left is the rule on the number of members.
  own(ana)->net.alive = true;
  for (int i = 0; i < 10; ++i) own(ana)->AssistirProximoJogador();
  EXPECT_EQ(cam->target(), &own(ana)->gameObject());
}

TEST_F(FinishTest, SpectatorJoinsFinishedAndUnseen) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  // Set before startMatch because it decides how her player joins. startMatch accepts a player who
  // is already finished in place of one standing on the ground, so a spectator does not hold it
  // up.
  bia.settings().setInt("Espectador", 1);
  ASSERT_TRUE(startMatch(roomkinds::custom, kRun));
  sim.runFor(1.0);
  EXPECT_TRUE(own(bia)->net.finishGame);
  EXPECT_TRUE(shown(sceneOf(bia)->btn_proximoJogador));
  // The loser panel is made invisible through its transparency, so testing whether the object is
  // active would not tell whether a spectator sees it.
  EXPECT_EQ(sceneOf(bia)->Canvas_Loser->getComponent<CanvasGroup>()->alpha(), 0.0f);
  EXPECT_EQ(effects(bia, "CelebrationEffect"), 0) << "a spectator does not celebrate";
  EXPECT_TRUE(winnerText(bia).empty()) << "nor can it win";
  // Covers both views: on Bia's device copyOf returns her own player, on Ana's the remote copy.
  for (App* d : {&ana, &bia}) EXPECT_FALSE(shown(copyOf(*d, bia)->personagem_Model)) << d->device();
  EXPECT_EQ(mode(ana).Count_Finish, 1);
  EXPECT_FALSE(copyOf(ana, bia)->net.alive);
  // Leaving deletes the key.
  sceneOf(bia)->VoltarAoLoby();
  // Checked before the clock moves, so the key must go within the leave call and not with the
  // later scene change.
  EXPECT_FALSE(bia.settings().hasKey("Espectador"));
}

/// A result, its panel and what the menu then credits.
struct PanelRow {
  const RoomKind* kind;
  bool win;
  const char* stored;
};

class ResultPanelTest : public FinishTest, public ::testing::WithParamInterface<PanelRow> {
 protected:
  static int valueOf(const Ref<GameObject>& line) { return std::stoi(line->getComponentInChildren<Text>(true)->text()); }
  /// The word the player reads beside the figure.
  static std::string labelOf(const Ref<GameObject>& line) {
    GameObject* label = line->find("Label");
    return label ? label->getComponent<Text>()->text() : std::string("(no label)");
  }
};

TEST_P(ResultPanelTest, PanelAnnouncesWhatTheMenuCreditsForThatResult) {
  const PanelRow& row = GetParam();
  App& ana = addPlayer("Ana");
  // The menu this match returns to settles the stored result.
  ana.scenes().add("__Loby", [](App& a) { a.createObject("LobyRoot")->addComponent<Network_BasePlayer>(); });
  auto& profile = ana.shared<InfoPlayerNetwork>();
  profile.name = "ana";  // a loaded account
  profile.exp = 10;
  profile.money = 1000;
  profile.irqFtbYPFF4QE = "100";
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(*row.kind, kRun));
  if (!row.win) {  // Bia is through first
    putInto(bia, "Finish");
    ASSERT_TRUE(sim.runUntil([&] { return shown(sceneOf(bia)->Canvas_Win); }, 2.0));
  }
  putInto(ana, "Finish");
  ASSERT_TRUE(sim.runUntil([&] { return shown(sceneOf(ana)->Canvas_Win) || shown(sceneOf(ana)->Canvas_Loser); }, 2.0));
  GameObject* panel = (row.win ? sceneOf(ana)->Canvas_Win : sceneOf(ana)->Canvas_Loser).get();
  auto* info = panel->getComponent<FinishInformative>();
  ASSERT_NE(info, nullptr) << "the shipped course carries the panel's texts";
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(result(ana), row.stored);
  EXPECT_EQ(info->nickName->text(), "Ana");
  EXPECT_EQ(labelOf(info->exp), "XP") << "the figure goes beside its word, not over it";
  EXPECT_EQ(labelOf(info->gold), "Moedas");
  EXPECT_EQ(labelOf(info->rank), "Troféus");
  const bool ranked = row.kind == &roomkinds::rankead;
  EXPECT_EQ(info->rank->activeSelf(), ranked);
  const int exp = valueOf(info->exp), gold = valueOf(info->gold), rank = ranked ? valueOf(info->rank) : 0;

  // The loss panel leaves by its own "Continuar" as the win panel does.
  own(ana)->desactiveCanvas_Finish();
  ASSERT_TRUE(sim.runUntil([&] { return ana.scenes().activeName() == "__Loby"; }, 10.0));
  sim.runFor(0.2);
  EXPECT_EQ(profile.money - 1000, gold);
  EXPECT_EQ(std::stoi(profile.irqFtbYPFF4QE) - 100, rank);
  EXPECT_EQ(profile.exp - 10, exp);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultPanelTest,
                         ::testing::Values(PanelRow{&roomkinds::rankead, true, "win@rankead"},
                                           PanelRow{&roomkinds::rankead, false, "loser@rankead"},
                                           PanelRow{&roomkinds::custom, true, "win@custom"},
                                           PanelRow{&roomkinds::custom, false, "loser@custom"}),
                         [](const auto& info) { return std::string(info.param.stored).replace(info.param.win ? 3 : 5, 1, "_"); });

/// The round trip a member's link reports, and whether the member stays in the race.
struct PingCase {
  double roundTripMs;
  bool removed;
};

class HighPingTest : public FinishTest, public ::testing::WithParamInterface<PingCase> {};

TEST_P(HighPingTest, ThreeHundredFiftyMillisecondsRemovesThePlayer) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  // Changed after startMatch, so the slow link affects the running match and not the meeting in
  // the room. It applies to Ana's and Bia's links alike, which is why both end up in the lobby.
  sim.setRoundTrip(GetParam().roundTripMs);
  Player_NetConfig* p = own(ana);
  // The wait doubles as the negative check: at 349 ms it runs the full second and returns false,
  // at 350 ms it stops as soon as the player is marked as gone.
  bool removed = sim.runUntil([&] { return p->saiu; }, 1.0);  // checked while the match scene still stands
  EXPECT_EQ(removed, GetParam().removed);
  EXPECT_EQ(p->PING->text(), "Ping:" + std::to_string(static_cast<int>(GetParam().roundTripMs)));
  // A key that was never written reads as an empty string, which is the expected value when the
  // player stays.
  EXPECT_EQ(ana.settings().getString("pingalto"), removed ? "sim" : "");
  EXPECT_EQ(ana.log().contains("ping alto"), removed);
  EXPECT_EQ(p->net.finishGame, removed) << "finished first, so the others are told";
  // At 349 ms nobody leaves, so waiting for the lobby below would only time out.
  if (!removed) return;
  ASSERT_TRUE(everyoneInLobby(10.0)) << "every link is that slow: both are removed";
  for (App* d : {&ana, &bia}) {
    EXPECT_EQ(result(*d), "loser@rankead");
    EXPECT_EQ(d->settings().getString("pingalto"), "sim");
  }
}

// The two rows sit on either side of the limit, which is inclusive: 350 itself removes the player.
// The cast to int gives names such as "349ms"; a plain double would print a decimal point, which
// test names do not allow.
INSTANTIATE_TEST_SUITE_P(Pings, HighPingTest, ::testing::Values(PingCase{349, false}, PingCase{350, true}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.roundTripMs)) + "ms"; });

TEST_F(FinishTest, RankedRaceOverALossyDelayedLinkStillEndsWithOneWinner) {
  // Set before any device is added, so connecting and joining also run over the poor link. The
  // fixed seed is meant to keep the losses the same from run to run.
  sim.host().setConditions({.latency = 0.1, .jitter = 0.02, .streamLoss = 0.1, .seed = 7});
  App& ana = addPlayer("Ana", true);
  addPlayer("Bia", true);
  addPlayer("Caio", true);
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  // Waits for finishes, not results: a device can finish while the answer on first place is still
  // on its way, hence the extra second that follows.
  ASSERT_TRUE(sim.runUntil([&] { return allFinished(); }, mode(ana).TimeGame));
  sim.runFor(1.0);  // the last verdicts and calls cross the link
  App* winner = winnerDevice();
  ASSERT_NE(winner, nullptr) << "exactly one device records the win";
  for (App* d : devices) {
    EXPECT_EQ(winnerText(*d), winner->device()) << d->device();
    EXPECT_EQ(result(*d), d == winner ? "win@rankead" : "loser@rankead");
  }
  for (App* d : devices) sceneOf(*d)->VoltarAoLoby();
  ASSERT_TRUE(everyoneInLobby(10.0));
}

TEST_F(FinishTest, LeavingUnfinishedRecordsALossAndAnyDepartingCopyDropsTheSpectatorKey) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::custom, kRun));
  // Set once the match is running, so it cannot turn Ana into a spectator here; it is there to be
  // deleted by someone else's departure.
  ana.settings().setInt("Espectador", 1);  // pressed in the menu for the next match
  // Unlike a ranked match, a custom one stores no result at the start, so the loss found later for
  // Bia must have been written as she left.
  EXPECT_FALSE(ana.settings().hasKey("finishGameMod"));
  sceneOf(bia)->VoltarAoLoby();
  ASSERT_TRUE(sim.runUntil([&] { return bia.scenes().activeName() == "__Loby"; }, 10.0));
  EXPECT_EQ(result(bia), "loser@custom") << "her controller went with the scene while she was still racing";
  EXPECT_FALSE(ana.settings().hasKey("Espectador")) << "Bia's copy leaving Ana's scene deleted it there";
}

/// How Ana's race ends before Bia crosses the finish line; none of them is crossing it.
enum class AnaOut { FallsOut, Spectates, LosesFocus, WatchesTheDuel };

struct NonCrosserCase {
  const char* name;
  AnaOut out;
  const RoomKind* kind;
  // The suffix need not match the room kind's name: the duel row plays in roomkinds::x1 and still
  // expects "loser@custom" and "win@custom".
  const char* loss;  ///< what Ana's device stores
  const char* win;   ///< what Bia's device stores
};

void PrintTo(const NonCrosserCase& c, std::ostream* os) { *os << c.name; }

class NonCrosserTest : public FinishTest, public ::testing::WithParamInterface<NonCrosserCase> {};

// Ana is out of the race first and counted so on Bia's device, yet only crossing the line
// wins: Bia, the one crosser, gets the win and Ana the loss.
TEST_P(NonCrosserTest, OnlyCrossingTheLineWinsTheRace) {
  const NonCrosserCase& c = GetParam();
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  // Both keys must be in place before startMatch, because they shape how the players enter. The
  // duel key goes to Bia's device alone, which leaves Ana as the watcher.
  if (c.out == AnaOut::Spectates) ana.settings().setInt("Espectador", 1);
  if (c.out == AnaOut::WatchesTheDuel) bia.settings().setInt("x1", 1);  // only Bia is entitled to race
  ASSERT_TRUE(startMatch(*c.kind, kRun));
  if (c.out == AnaOut::FallsOut) own(ana)->characterActor->teleport(Vec3(0.0f, -14.0f, 43.0f));  // no checkpoint
  if (c.out == AnaOut::LosesFocus) ana.setFocus(false);
  sim.runFor(1.0);
  // After losing focus Ana may have left the room, so her copy on Bia's device can be null. Gone
  // or dead both satisfy the check; a copy still racing does not.
  ASSERT_FALSE(copyOf(bia, ana) && copyOf(bia, ana)->net.alive);
  ASSERT_EQ(mode(bia).Count_Finish, 1) << "Ana is counted as out on Bia's device";
  EXPECT_EQ(result(ana), c.loss) << "Ana did not cross the line";
  EXPECT_TRUE(winnerText(bia).empty()) << "no PlayerWin from Ana";

  // Bia crosses while already counting one player out. If places were taken from that count alone
  // she would come second, so her win shows that exits short of the line do not use up first
  // place.
  putInto(bia, "Finish");
  sim.runFor(1.0);
  EXPECT_EQ(result(bia), c.win);
  EXPECT_TRUE(shown(sceneOf(bia)->Canvas_Win));
  EXPECT_EQ(winnerText(bia), "Bia");
  EXPECT_EQ(result(ana), c.loss);
  if (c.out != AnaOut::LosesFocus) {  // Ana is still in the match scene, watching
    EXPECT_TRUE(shown(sceneOf(ana)->Canvas_Loser));
    EXPECT_FALSE(shown(sceneOf(ana)->Canvas_Win));
    EXPECT_EQ(winnerText(ana), "Bia");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Races, NonCrosserTest,
    ::testing::Values(NonCrosserCase{"FallOutWithoutCheckpoint", AnaOut::FallsOut, &roomkinds::custom, "loser@custom", "win@custom"},
                      NonCrosserCase{"Spectator", AnaOut::Spectates, &roomkinds::custom, "loser@custom", "win@custom"},
                      NonCrosserCase{"FocusLossLeaver", AnaOut::LosesFocus, &roomkinds::rankead, "loser@rankead", "win@rankead"},
                      NonCrosserCase{"DuelWatcher", AnaOut::WatchesTheDuel, &roomkinds::x1, "loser@custom", "win@custom"}),
    [](const auto& info) { return std::string(info.param.name); });

/// Two members a round trip apart from each other on the wire.
class FirstFinisherTest : public FinishTest {
 protected:
  // Twice the default latency, so news from one member to the other takes about 0.2 s through the
  // server, wide enough to place two finishes inside it.
  FirstFinisherTest() : FinishTest(0.1) {}
};

TEST_F(FirstFinisherTest, TwoFinishersWithinOneNetworkDelayGetOneWin) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& caio = addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  putInto(ana, "Finish");
  sim.runFor(0.02);
  putInto(bia, "Finish");
  // Timeline: Ana finishes at 0 s and Bia at 0.02 s, and the check comes at 0.15 s. Ana's news
  // needs about 0.2 s to arrive, so Bia has finished without knowing of it.
  sim.runFor(0.13);
  // Bia has judged her race counting nobody before her: Ana's news is still on the wire.
  ASSERT_TRUE(own(bia)->net.finishGame);
  // The single finish counted is Bia's own. By her local count she would be first, which is the
  // conflict that the server has to settle.
  ASSERT_EQ(mode(bia).Count_Finish, 1);
  sim.runFor(1.0);

  EXPECT_EQ(winnerDevice(), &ana) << "the server heard Ana first";
  EXPECT_EQ(result(ana), "win@rankead");
  EXPECT_EQ(result(bia), "loser@rankead");
  EXPECT_TRUE(shown(sceneOf(bia)->Canvas_Loser));
  EXPECT_FALSE(shown(sceneOf(bia)->Canvas_Win));
  // Her local count suggested first place, so this shows that the place was corrected after the
  // server's answer.
  EXPECT_GE(own(bia)->colocation, 2);
  for (App* d : devices) EXPECT_EQ(winnerText(*d), "Ana") << d->device();
  // A winner does not end a race for the others: Caio, still on the course, keeps racing.
  EXPECT_FALSE(own(caio)->net.finishGame);
}

TEST_F(FinishTest, AFirstPlaceClaimTheServerRefusesIsAnsweredWithALoss) {
  App& ana = addPlayer("Ana");
  addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  // The master fills the room's properties to the server's bound: the claim's key is one too many.
  net::RoomClient& master = room(ana).isMasterClient() ? room(ana) : room(*devices[1]);
  net::PropertyMap filler;
  for (size_t i = master.room()->customProperties.size(); i < size_t(rooms::ServerLimits{}.maxPropertyKeys); ++i)
    filler["filler" + std::to_string(i)] = int32_t(i);
  master.setRoomProperties(filler);
  sim.runFor(0.5);

  putInto(ana, "Finish");
  sim.runFor(1.0);
  EXPECT_TRUE(shown(sceneOf(ana)->Canvas_Loser)) << "a verdict and its panel";
  EXPECT_FALSE(shown(sceneOf(ana)->Canvas_Win));
  EXPECT_EQ(result(ana), "loser@rankead");
  EXPECT_TRUE(ana.log().contains("first-place claim refused"));
}

/// Where a player falls out on the elimination course.
Vec3 deathVolume(App& app) { return app.findWithTag("Dead")->transform().position(); }

TEST_F(FinishTest, TheLastSurvivorLeavingEndsTheEliminationForTheOthers) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& caio = addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kElimination));
  for (App* d : {&ana, &bia}) own(*d)->characterActor->teleport(deathVolume(*d));
  sim.runFor(1.0);
  sceneOf(caio)->VoltarAoLoby();  // leaves still standing, instead of falling
  devices = {&ana, &bia};
  std::map<App*, double> panels = endPanels(6.0);
  ASSERT_EQ(panels.size(), 2u) << "the end-of-match panel";
  for (App* d : devices) {
    EXPECT_TRUE(mode(*d).Finish) << d->device();
    EXPECT_EQ(winnerText(*d), "Ninguem Ganhou") << d->device();
    EXPECT_EQ(result(*d), "loser@rankead") << d->device();
  }
}

TEST_F(FinishTest, AWinnerWhoseAppGoesToTheBackgroundIsNoQuitter) {
  App& ana = addPlayer("Ana");
  addPlayer("Bia");
  ASSERT_TRUE(startMatch(roomkinds::rankead, kRun));
  putInto(ana, "Finish");
  ASSERT_TRUE(sim.runUntil([&] { return shown(sceneOf(ana)->Canvas_Win); }, 2.0));
  ana.setFocus(false);
  sim.runFor(0.5);
  EXPECT_FALSE(ana.settings().hasKey("quit"));
  EXPECT_EQ(result(ana), "win@rankead");
  EXPECT_TRUE(room(ana).inRoom());
}

TEST_F(FinishTest, ADuelAfterARankedMatchIsStoredAsTheDuelsOwn) {
  App& ana = addPlayer("Ana");
  addPlayer("Bia");
  for (App* d : devices) d->settings().setInt("x1", 1);  // both entitled to race the duel
  // The mode record lives for the whole run: the last match was ranked.
  ana.shared<Catalogue>().byScene(kRun)->mod = ModGame::Mod::Rakead;
  ASSERT_TRUE(startMatch(roomkinds::x1, kRun));
  EXPECT_NE(mode(ana).mod, ModGame::Mod::Rakead);
  putInto(ana, "Finish");
  ASSERT_TRUE(sim.runUntil([&] { return shown(sceneOf(ana)->Canvas_Win); }, 2.0));
  EXPECT_EQ(result(ana), "win@custom");
  EXPECT_FALSE(sceneOf(ana)->Canvas_Win->getComponent<FinishInformative>()->rank->activeSelf()) << "no trophies";
}

/// A spectator a slow round trip away: the others' players reach its device after it starts.
class SlowSpectatorTest : public FinishTest {
 protected:
  SlowSpectatorTest() : FinishTest(0.09) {}
};

TEST_F(SlowSpectatorTest, ASpectatorNeverWinsNorEndsAnElimination) {
  addPlayer("Ana");
  addPlayer("Bia");
  App& caio = addPlayer("Caio");
  caio.settings().setInt("Espectador", 1);
  ASSERT_TRUE(startMatch(roomkinds::rankead, kElimination));
  sim.runFor(2.0);
  EXPECT_TRUE(own(caio)->net.finishGame);
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_FALSE(mode(*d).Finish) << "the match goes on";
    EXPECT_EQ(winnerText(*d), "");
    EXPECT_FALSE(shown(sceneOf(*d)->canvas_playerWin));
  }
  EXPECT_NE(result(caio), "win@rankead");
}

/// Three players who never move on a survival course.
class IdleSurvivalTest : public FinishTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(IdleSurvivalTest, NoGroundIsSafeForEverAndTheMatchEnds) {
  addPlayer("Ana");
  addPlayer("Bia");
  addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::rankead, GetParam()));
  std::map<App*, double> panels = endPanels(240.0);
  EXPECT_EQ(panels.size(), devices.size()) << "the end-of-match panel on every device";
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_FALSE(own(*d)->net.alive);
    EXPECT_TRUE(mode(*d).Finish);
  }
  // Side by side, the flood takes them in one moment: each finds nobody left, and the room
  // server makes one of them the one out last.
  App* winner = winnerDevice();
  ASSERT_NE(winner, nullptr) << "exactly one device records the win";
  for (App* d : devices) EXPECT_EQ(winnerText(*d), winner->shared<InfoPlayerNetwork>().namePlayer) << d->device();
}

INSTANTIATE_TEST_SUITE_P(Courses, IdleSurvivalTest, ::testing::Values("FireTower", "BattleIce", "SuperIceBlock"),
                         [](const auto& info) { return info.param; });

/// Two bots play a survival course while the third player has climbed onto the highest solid
/// ground the course has and stays there.
class HighGroundSurvivalTest : public FinishTest, public ::testing::WithParamInterface<std::string> {
 protected:
  /// The middle of the highest top of a solid box of the course's own ground.
  static Vec3 highestGround(App& app) {
    Vec3 best(0.0f, -1e9f, 0.0f);
    std::vector<GameObject*> open{app.find("Course")};
    while (!open.empty()) {
      GameObject* o = open.back();
      open.pop_back();
      for (GameObject* child : o->transform().children()) open.push_back(child);
      auto* box = o->getComponent<BoxCollider>();
      if (!box || box->isTrigger()) continue;
      Vec3 top = o->transform().position() + Vec3(0.0f, box->size().y / 2, 0.0f);
      if (top.y > best.y) best = top;
    }
    return best;
  }
};

TEST_P(HighGroundSurvivalTest, NoStandingPlaceOutlastsTheHazardAndTheMatchEndsWithOneWinner) {
  App& ana = addPlayer("Ana");
  addPlayer("Bia", true);
  addPlayer("Caio", true);
  ASSERT_TRUE(startMatch(roomkinds::rankead, GetParam()));
  const Vec3 top = highestGround(ana);
  own(ana)->characterActor->teleport(top + Vec3(0.0f, 0.1f, 0.0f));
  sim.runFor(1.0);
  ASSERT_TRUE(own(ana)->characterActor->isGrounded()) << "Ana stands at " << top.y;

  std::map<App*, double> panels = endPanels(mode(ana).TimeGame);
  EXPECT_EQ(panels.size(), devices.size()) << "the end-of-match panel on every device within the course's time";
  for (App* d : devices) EXPECT_FALSE(own(*d)->net.alive) << d->device();
  EXPECT_EQ(winnerDevice(), &ana) << "the one on the high ground is out last, and alone wins";
}

INSTANTIATE_TEST_SUITE_P(Courses, HighGroundSurvivalTest, ::testing::Values("FireTower", "BattleIce", "SuperIceBlock"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarrow::testing
