// A ranked qualification race of three devices on one virtual clock, from the course load to
// the credit in the menu: two bots run the course, the third member falls without a
// checkpoint.
#include "MatchTable.h"

#include <gtest/gtest.h>

#include "economy/Network_BasePlayer.h"
#include "match/NetworkConfig.h"
#include "platform/engine/Animator.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"

namespace tarrow::testing {
namespace {

constexpr const char* kCourse = "QualifyJungle";

class QualifyRaceTest : public ::testing::Test, public MatchTable {
 protected:
  explicit QualifyRaceTest(double oneWayLatency = 0.05) : MatchTable(oneWayLatency) {}
  App& device(const std::string& nickname, bool bot) {
    App& app = addDevice(nickname, bot);
    // The menu this test returns to: the menu player that settles the result.
    app.scenes().add("__Loby", [](App& a) { a.createObject("LobyRoot")->addComponent<Network_BasePlayer>(); });
    app.settings().setString("name", nickname);
    auto& profile = app.shared<InfoPlayerNetwork>();
    profile.name = nickname;
    profile.exp = 10;
    profile.irqFtbYPFF4QE = "100";
    return app;
  }

  static NetworkConfig* copyOf(App& app, int actor) {
    for (auto* p : app.findObjectsOfType<NetworkConfig>())
      if (p->pv && p->pv->ownerActor() == actor) return p;
    return nullptr;
  }
  static NetworkConfig* own(App& app) { return copyOf(app, room(app).localActor()); }
  static sceneconfigNetwork* scene(App& app) {
    return app.findWithTag("GameController")->getComponent<sceneconfigNetwork>();
  }
  bool everyoneSeesEveryone() {
    for (App* a : devices)
      if (a->findObjectsOfType<NetworkConfig>().size() != devices.size()) return false;
    return true;
  }
};

TEST_F(QualifyRaceTest, FirstThroughQualifiesLaterOnesLoseAFallEliminatesAndTheMenuCredits) {
  App& ana = device("Ana", true);
  App& bia = device("Bia", true);
  App& caio = device("Caio", false);
  for (auto [key, value] : {std::pair{"guilda", "Onças"}, {"status", "vip"}, {"verificado", "sim"}})
    ana.settings().setString(key, value);
  // The lobby publishes the account's status and badge with every join (a ticket-checking
  // server writes them itself); Bia's device only claims them in its stored settings.
  room(ana).localPlayerProperties() = {{"status", std::string("vip")}, {"verificado", std::string("sim")}};
  for (auto [key, value] : {std::pair{"name", "Rainha"}, {"status", "vip"}, {"verificado", "sim"}})
    bia.settings().setString(key, value);
  ana.settings().setInt("skinsave", 15);
  ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, kCourse)));
  ASSERT_TRUE(loadCourse(kCourse));
  for (App* d : devices) EXPECT_EQ(d->settings().getString("rankead"), "true") << "a ranked room";
  ASSERT_TRUE(sim.runUntil([&] { return everyoneSeesEveryone(); }, 8.0));

  // Nickname, badge and VIP come from the room's record of each member, the guild and the
  // outfit from the owner's stored settings; all reach the other copies.
  for (App* d : devices) EXPECT_EQ(scene(*d)->player.get(), own(*d));
  sim.runFor(0.5);
  NetworkConfig* anaOnBia = copyOf(bia, room(ana).localActor());
  EXPECT_EQ(anaOnBia->nickname, "Ana");
  EXPECT_EQ(anaOnBia->guildname, "Guilda:Onças");
  EXPECT_TRUE(anaOnBia->verificado->activeSelf());
  EXPECT_TRUE(own(ana)->asaVIP->activeSelf());
  for (App* d : devices) {
    NetworkConfig* biaThere = copyOf(*d, room(bia).localActor());
    EXPECT_FALSE(biaThere->vip) << d->device() << ": her settings are no account";
    EXPECT_FALSE(biaThere->asaVIP->activeSelf()) << d->device();
    EXPECT_FALSE(biaThere->verificado->activeSelf()) << d->device();
    EXPECT_EQ(biaThere->nameTxt->text(), "Bia") << d->device();
  }
  own(caio)->pv->call("SendEmoji", net::CallTarget::All, int32_t(3), own(caio)->transform().position());
  sim.runFor(0.3);
  for (App* d : devices) EXPECT_NE(d->find("Emote_3"), nullptr) << d->device() << ": the emote relay";

  // Bia sets off three seconds late, so the two bots cross the line well apart; meanwhile
  // her copy of Ana has refreshed its outfit from the stream (skin 15: the ninja set, wings).
  own(bia)->character->setEnabled(false);
  sim.runFor(3.0);
  own(bia)->character->setEnabled(true);
  EXPECT_EQ(anaOnBia->anim->animationSet(), "ninja");
  EXPECT_TRUE(anaOnBia->asaVIP->activeSelf());
  double timeGame = ana.shared<Catalogue>().byScene(kCourse)->TimeGame;

  // Past the checkpoint a fall only takes Ana back to it: a death, not an elimination.
  ASSERT_TRUE(sim.runUntil([&] { return bool(own(ana)->lastchackpoint); }, timeGame));
  own(ana)->characterActor->teleport(ana.find("DeathVolumes/Dead0")->transform().position());
  sim.runFor(0.1);
  EXPECT_LT(glm::distance(own(ana)->transform().position(), own(ana)->lastchackpoint->transform().position()), 0.5f);
  EXPECT_FALSE(own(ana)->vivo);
  EXPECT_FALSE(own(ana)->activeice);
  sim.runFor(0.5);
  EXPECT_FALSE(copyOf(bia, room(ana).localActor())->vivo) << "the others no longer count her as alive";

  // Caio never crossed a checkpoint: his fall is an elimination, which is no crossing (Ana can
  // still win), and the dissolve plays on the other devices' copies of him before they shatter.
  NetworkConfig* fallen = own(caio);
  EXPECT_FALSE(fallen->lastchackpoint);
  fallen->characterActor->teleport(caio.find("DeathVolumes/Dead0")->transform().position());
  NetworkConfig* seenByAna = copyOf(ana, room(caio).localActor());
  bool dissolveSeen = false;
  ASSERT_TRUE(sim.runUntil([&] {
    dissolveSeen |= seenByAna->EffectIce->activeSelf();
    return fallen->finishBool && !seenByAna->meshPrincipal->activeSelf();
  }, 5.0));
  EXPECT_TRUE(dissolveSeen);
  EXPECT_NE(ana.find("ShatterEffect"), nullptr) << "and it shatters there too";
  EXPECT_FALSE(fallen->vivo);
  EXPECT_TRUE(scene(caio)->Finish_Loser->activeSelf());
  EXPECT_EQ(caio.settings().getString("finish"), "loser");
  sim.runFor(0.5);
  EXPECT_FALSE(copyOf(bia, room(caio).localActor())->vivo) << "the stream carries the death";
  EXPECT_EQ(caio.settings().getFloat("newtrofeu"), -50.0f);

  auto judged = [&](App& d) { return scene(d)->Finish_img->activeSelf() || scene(d)->Finish_Loser->activeSelf(); };
  ASSERT_TRUE(sim.runUntil([&] { return judged(ana); }, timeGame));
  EXPECT_TRUE(scene(ana)->Finish_img->activeSelf());
  EXPECT_TRUE(scene(ana)->rankeadInfo->activeSelf());
  EXPECT_EQ(ana.settings().getString("finish"), "win");
  EXPECT_EQ(ana.settings().getFloat("newexp"), 50.0f);
  EXPECT_EQ(ana.settings().getFloat("newtrofeu"), 50.0f);
  EXPECT_TRUE(own(ana)->Dance);
  EXPECT_FALSE(own(ana)->character->enabled()) << "a finished player stops";
  EXPECT_TRUE(ana.log().contains("ativo smoke do fall ")) << "her jumps landed with the smoke";
  EXPECT_FALSE(own(ana)->characterActor->noAr) << "the airborne flag is cleared on landing";

  // With Caio out and Ana through, Bia is the last one racing: her race ends, as a loss.
  ASSERT_TRUE(sim.runUntil([&] { return judged(bia); }, 2.0));
  EXPECT_EQ(scene(bia)->currentPlayersQualifyNecessary, 2);
  EXPECT_TRUE(scene(bia)->Finish_Loser->activeSelf());
  EXPECT_FALSE(scene(bia)->Finish_img->activeSelf());
  EXPECT_EQ(bia.settings().getString("finish"), "loser");
  EXPECT_EQ(bia.settings().getFloat("newexp"), 25.0f);
  EXPECT_EQ(bia.settings().getFloat("newtrofeu"), -50.0f);
  sim.runFor(1.0);
  EXPECT_GE(own(ana)->celebrationsShown, 1);

  // Bia watches someone else: the picked member's camera shows, hers stays off from then on.
  for (int tries = 0; tries < 20 && !own(bia)->camTemp; ++tries) scene(bia)->ProximoJogador();
  ASSERT_TRUE(own(bia)->camTemp);
  sim.runFor(0.2);
  int camerasShown = 0;
  for (auto* p : bia.findObjectsOfType<NetworkConfig>()) camerasShown += p->cam->activeSelf();
  EXPECT_EQ(camerasShown, 1);
  EXPECT_TRUE(own(bia)->camTemp->activeSelf());

  // Every device counted each other member once, never itself.
  for (App* d : devices) EXPECT_EQ(scene(*d)->currentPlayersQualifyNecessary, 2) << d->device();

  // Everyone leaves through the scene's button and lands in the menu, which credits the race.
  for (App* d : devices) scene(*d)->SairPartida();
  ASSERT_TRUE(sim.runUntil([&] {
    for (App* d : devices)
      if (d->scenes().activeName() != "__Loby") return false;
    return true;
  }, 10.0));
  sim.runFor(0.2);
  struct Expected {
    App* app;
    int exp;
    std::string trophies;
  } expected[] = {{&ana, 60, "150"}, {&bia, 35, "50"}, {&caio, 35, "50"}};
  for (const Expected& e : expected) {
    auto& profile = e.app->shared<InfoPlayerNetwork>();
    EXPECT_EQ(profile.exp, e.exp) << e.app->device();
    EXPECT_EQ(profile.irqFtbYPFF4QE, e.trophies) << e.app->device();
    EXPECT_EQ(e.app->settings().getString("Desconectou"), "sim");
    EXPECT_FALSE(e.app->settings().hasKey("finish")) << "settled once";
  }
}

TEST_F(QualifyRaceTest, ACustomRoomShowsTheResultButStoresNothing) {
  App& ana = device("Ana", true);
  ana.settings().setString("rankead", "true");  // left over from an earlier ranked race
  ASSERT_TRUE(meetInRoom(roomkinds::custom, 7, 1));  // custom entry 7: QualifyJungle
  ASSERT_TRUE(loadCourse(kCourse));
  EXPECT_FALSE(ana.settings().hasKey("rankead"));
  ASSERT_TRUE(sim.runUntil([&] { return own(ana) && scene(ana)->Finish_img->activeSelf(); }, 150.0));
  EXPECT_FALSE(scene(ana)->rankeadInfo->activeSelf());
  EXPECT_TRUE(ana.log().contains("não era rankead"));
  EXPECT_FALSE(ana.settings().hasKey("finish"));
  EXPECT_FALSE(ana.settings().hasKey("newexp"));
}

// The race's own ends, two members standing still on a ranked course.
enum class QualifyEnd { ClockRunsOut, BiaIsEliminated };
struct QualifyEndCase {
  const char* name;
  QualifyEnd end;
  const char* anaResult;
};

class QualifyEndTest : public QualifyRaceTest, public ::testing::WithParamInterface<QualifyEndCase> {};

TEST_P(QualifyEndTest, TheRaceEndsWithTheResultsOfThatEnd) {
  App& ana = device("Ana", false);
  App& bia = device("Bia", false);
  ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, kCourse)));
  ASSERT_TRUE(loadCourse(kCourse));
  ASSERT_TRUE(sim.runUntil([&] { return everyoneSeesEveryone(); }, 8.0));
  double timeGame = ana.shared<Catalogue>().byScene(kCourse)->TimeGame;
  if (GetParam().end == QualifyEnd::BiaIsEliminated)
    own(bia)->characterActor->teleport(bia.find("DeathVolumes/Dead0")->transform().position());
  auto judged = [&](App& d) { return scene(d)->Finish_img->activeSelf() || scene(d)->Finish_Loser->activeSelf(); };
  ASSERT_TRUE(sim.runUntil([&] { return judged(ana) && judged(bia); }, timeGame + 5.0));
  EXPECT_EQ(ana.settings().getString("finish"), GetParam().anaResult);
  EXPECT_EQ(scene(ana)->Finish_img->activeSelf(), std::string(GetParam().anaResult) == "win");
  EXPECT_EQ(bia.settings().getString("finish"), "loser");
  EXPECT_EQ(bia.settings().getFloat("newtrofeu"), -50.0f);
  EXPECT_TRUE(scene(bia)->Finish_Loser->activeSelf());
  for (App* d : devices) EXPECT_TRUE(own(*d)->finishBool) << d->device();
}

INSTANTIATE_TEST_SUITE_P(Ends, QualifyEndTest,
                         ::testing::Values(QualifyEndCase{"ClockRunsOut", QualifyEnd::ClockRunsOut, "loser"},
                                           QualifyEndCase{"LastMemberStanding", QualifyEnd::BiaIsEliminated, "win"}),
                         [](const auto& info) { return std::string(info.param.name); });

/// Two members a round trip apart on the wire.
class QualifyFirstFinisherTest : public QualifyRaceTest {
 protected:
  QualifyFirstFinisherTest() : QualifyRaceTest(0.1) {}
};

TEST_F(QualifyFirstFinisherTest, TwoCrossersWithinOneNetworkDelayGetOneWin) {
  App& ana = device("Ana", false);
  App& bia = device("Bia", false);
  device("Caio", false);
  ASSERT_TRUE(meetInRoom(roomkinds::rankead, rankedIndex(ana, kCourse)));
  ASSERT_TRUE(loadCourse(kCourse));
  ASSERT_TRUE(sim.runUntil([&] { return everyoneSeesEveryone(); }, 10.0));
  sim.runFor(1.0);
  own(ana)->characterActor->teleport(ana.find("Finish")->transform().position());
  sim.runFor(0.02);
  own(bia)->characterActor->teleport(bia.find("Finish")->transform().position());
  sim.runFor(1.5);
  EXPECT_EQ(ana.settings().getString("finish"), "win") << "the server heard Ana first";
  EXPECT_EQ(bia.settings().getString("finish"), "loser");
  EXPECT_EQ(ana.settings().getFloat("newtrofeu"), 50.0f);
  EXPECT_EQ(bia.settings().getFloat("newtrofeu"), -50.0f);
}

}  // namespace
}  // namespace tarrow::testing
