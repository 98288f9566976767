// An elimination course played with its hazards: the shrinking ice arena drops the players
// one by one on the shared match clock, and the last one standing wins on every device.
#include <gtest/gtest.h>

#include "course/battleRoyale.h"
#include "match/MatchGame.h"
#include "platform/kit/CharacterActor.h"

namespace tarrow::testing {
namespace {

class EliminationHazardTest : public ::testing::Test, public MatchGame {};

TEST_F(EliminationHazardTest, ShrinkingArenaLeavesOneWinner) {
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  App& caio = addPlayer("Caio");
  ASSERT_TRUE(startMatch(roomkinds::rankead, "BattleIce"));
  // Each stands on a tile that falls, out of the lanes the pool objects travel: Ana's falls
  // first (window at 13.6 s), Bia's second (30.6 s), Caio's last (112.2 s).
  own(ana)->characterActor->teleport(Vec3(-13, 0.2f, 17));
  own(bia)->characterActor->teleport(Vec3(13, 0.2f, 41));
  own(caio)->characterActor->teleport(Vec3(3, 0.2f, 17));

  ASSERT_TRUE(sim.runUntil([&] { return own(ana)->net.finishGame; }, 40.0));
  EXPECT_GT(mode(ana).Timer, 24.0) << "about 11 s after its window opened";
  EXPECT_FALSE(own(bia)->net.finishGame);
  for (App* d : devices) {
    auto arenas = d->findObjectsOfType<battleRoyale>();
    ASSERT_EQ(arenas.size(), 1u);
    EXPECT_FALSE(arenas.front()->basePlataform[0]->activeSelf()) << d->device() << ": the first tile is gone";
    EXPECT_TRUE(arenas.front()->basePlataform[1]->activeSelf()) << d->device();
  }

  ASSERT_TRUE(sim.runUntil([&] { return own(bia)->net.finishGame; }, 30.0));
  EXPECT_FALSE(own(caio)->net.finishGame);
  ASSERT_TRUE(sim.runUntil([&] { return own(caio)->net.finishGame; }, 100.0));
  EXPECT_GT(mode(caio).Timer, 120.0);
  sim.runFor(4.0);
  for (App* d : devices) {
    SCOPED_TRACE(d->device());
    EXPECT_EQ(winnerText(*d), "Caio");
    EXPECT_EQ(result(*d), d == &caio ? "win@rankead" : "loser@rankead");
  }
}

}  // namespace
}  // namespace tarrow::testing
