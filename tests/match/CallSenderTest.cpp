// A modified client in the room: it sends the calls of another member's player as if it were
// that player. Each call names who may make it, so every receiving device drops the probe's
// copy with one log line and nothing changes anywhere, the victim's own device included.
#include <functional>

#include <gtest/gtest.h>

#include "MatchGame.h"
#include "match/NetworkConfig.h"
#include "match/sceneconfigNetwork.h"
#include "platform/ui/Text.h"

namespace tarrow::testing {
namespace {

struct ForgedCall {
  const char* name;
  std::function<void(net::NetworkView& victimsView)> send;
};

class CallSenderTest : public ::testing::TestWithParam<ForgedCall>, public MatchGame {};

TEST_P(CallSenderTest, ACallOnAnotherMembersPlayerChangesNothingOnAnyDevice) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& probe = addPlayer("Probe");
  ASSERT_TRUE(startMatch(roomkinds::rankead, "FireTower"));  // elimination: an end call ends the match
  const std::string plate = copyOf(bia, ana)->Name_txt->text();

  GetParam().send(*copyOf(probe, ana)->pv.get());
  sim.runFor(1.0);

  for (App* d : {&ana, &bia, &probe}) {
    SCOPED_TRACE(d->device());
    Player_NetConfig* victim = copyOf(*d, ana);
    EXPECT_TRUE(victim->net.alive);
    EXPECT_FALSE(victim->net.finishGame);
    EXPECT_EQ(mode(*d).Count_Finish, 0);
    EXPECT_FALSE(mode(*d).Finish) << "the match goes on";
    EXPECT_EQ(winnerText(*d), "");
    EXPECT_TRUE(shown(victim->personagem_Model));
    EXPECT_FALSE(shown(victim->VIP_ASAOBJ));
    if (d != &ana) EXPECT_EQ(victim->Name_txt->text(), plate);
    EXPECT_TRUE(d->log().contains("only the owner makes it")) << "dropped with a log line";
  }
  EXPECT_FALSE(shown(sceneOf(ana)->Canvas_Loser)) << "the victim races on";
  EXPECT_TRUE(own(ana)->characterActor->enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Forged, CallSenderTest,
    ::testing::Values(
        ForgedCall{"PlayerFinish", [](net::NetworkView& v) { v.call("PlayerFinish", net::CallTarget::All); }},
        ForgedCall{"FINISHGame", [](net::NetworkView& v) { v.call("FINISHGame", net::CallTarget::All); }},
        ForgedCall{"PlayerWin", [](net::NetworkView& v) { v.call("PlayerWin", net::CallTarget::All, std::string("Probe")); }},
        ForgedCall{"Espec", [](net::NetworkView& v) { v.call("Espec", net::CallTarget::All); }},
        ForgedCall{"infoplayerNet",
                   [](net::NetworkView& v) {
                     v.call("infoplayerNet", net::CallTarget::AllBuffered, std::string("gm"), std::string("sim"),
                            std::string("Bobo"), std::string(""));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The second controller and the match manager follow the same rule.
class SecondControllerCallSenderTest : public ::testing::Test, public MatchTable {
 protected:
  void SetUp() override {
    App& ana = addDevice("Ana");
    addDevice("Bia");
    addDevice("Probe");
    ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, "QualifyJungle")));
    ASSERT_TRUE(loadCourse("QualifyJungle"));
    ASSERT_TRUE(sim.runUntil([&] {
      for (App* d : devices)
        if (d->findObjectsOfType<NetworkConfig>().size() != devices.size()) return false;
      return true;
    }, 15.0));
  }
  /// Every device's copy of the player of `owner` (a device's own nickname).
  static NetworkConfig* copyOn(App& device, const std::string& owner) {
    for (auto* copy : device.findObjectsOfType<NetworkConfig>())
      if (copy->pv->owner() && copy->pv->owner()->nickname == owner) return copy;
    return nullptr;
  }
};

TEST_F(SecondControllerCallSenderTest, AForgedCrossingOrEliminationIsNotCounted) {
  App& probe = *devices[2];
  for (auto* copy : probe.findObjectsOfType<NetworkConfig>())
    if (!copy->pv->isMine()) {
      copy->pv->call("FinishCheckpoint", net::CallTarget::All);
      copy->pv->call("eliminados", net::CallTarget::All);
    }
  sim.runFor(1.0);
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    auto* scene = d->findWithTag("GameController")->getComponent<sceneconfigNetwork>();
    EXPECT_EQ(scene->currentPlayersQualifyNecessary, 0);
    EXPECT_TRUE(d->log().contains("only the owner makes it"));
  }
}

TEST_F(SecondControllerCallSenderTest, ADeathIsCountedForItsSenderOnlyWhateverNameItCarries) {
  // The death list is optional on the character: every device here shows one.
  for (App* d : devices)
    for (auto* copy : d->findObjectsOfType<NetworkConfig>())
      copy->info = d->createObject("DeathList")->addComponent<Text>();
  auto deaths = [](App& d, const std::string& of) { return copyOn(d, of)->Countmorte; };
  net::NetworkView& probesOwn = *copyOn(*devices[2], "Probe")->pv.get();

  probesOwn.call("countmortrpc", net::CallTarget::All, std::string("Ana"));  // a kill pinned on Ana
  sim.runFor(1.0);
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_EQ(deaths(*d, "Ana"), 0);
    EXPECT_EQ(deaths(*d, "Probe"), 0);
  }

  probesOwn.call("countmortrpc", net::CallTarget::All, std::string("Probe"));  // its own death, as the game sends it
  sim.runFor(1.0);
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_EQ(deaths(*d, "Probe"), 1);
    EXPECT_EQ(deaths(*d, "Ana"), 0);
    EXPECT_NE(copyOn(*d, "Probe")->info->text().find("Probe Mortes: 1"), std::string::npos)
        << copyOn(*d, "Probe")->info->text();
  }
}

}  // namespace
}  // namespace tarrow::testing
