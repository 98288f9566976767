// An elimination course played with its hazards: the shrinking ice arena drops the players
// one by one on the shared match clock, the rising flood takes what ground remains, and the
// last one standing wins on every device.
#include <gtest/gtest.h>

#include "course/battleRoyale.h"
#include "match/MatchGame.h"
#include "platform/kit/CharacterActor.h"

namespace tarrow::testing {
namespace {

class EliminationHazardTest : public ::testing::Test, public MatchGame {};

TEST_F(EliminationHazardTest, ShrinkingArenaAndFloodLeaveOneWinner) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& caio = addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::rankead, "BattleIce"));
  // Ana stands on the tile that falls first (window at 13.6 s), out of the pool objects'
  // lanes; Bia on the exit's ground; Caio on the ice spire, the highest ground there is.
  own(ana)->characterActor->teleport(Vec3(-13, 0.2f, 17));
  own(bia)->characterActor->teleport(Vec3(-3, 0.2f, 58));
  own(caio)->characterActor->teleport(bia.find("Course/IceSpire")->transform().position() + Vec3(0, 0.8f, 0));

  ASSERT_TRUE(sim.runUntil([&] { return own(ana)->net.finishGame; }, 40.0));
  EXPECT_GT(mode(ana).Timer, 24.0) << "about 11 s after its window opened";
  EXPECT_FALSE(own(bia)->net.finishGame);
  for (App* d : devices) {
    auto arenas = d->findObjectsOfType<battleRoyale>();
    ASSERT_EQ(arenas.size(), 1u);
    EXPECT_FALSE(arenas.front()->basePlataform[0]->activeSelf()) << d->device() << ": the first tile is gone";
    EXPECT_TRUE(arenas.front()->basePlataform[1]->activeSelf()) << d->device();
  }

  // No ground is safe for ever: the flood takes the exit, then the spire.
  ASSERT_TRUE(sim.runUntil([&] { return own(bia)->net.finishGame; }, 60.0));
  EXPECT_FALSE(own(caio)->net.finishGame);
  ASSERT_TRUE(sim.runUntil([&] { return own(caio)->net.finishGame; }, 30.0));
  sim.runFor(4.0);
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_EQ(winnerText(*d), "Caio");
    EXPECT_EQ(result(*d), d == &caio ? "win@rankead" : "loser@rankead");
    EXPECT_TRUE(mode(*d).Finish);
  }
}

}  // namespace
}  // namespace tarrow::testing
