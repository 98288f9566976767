/*
 * Drives a weighted prize wheel through its random choice, its eased spin and its events. A spin
 * picks a piece by weight, turns the wheel over simulated time and reports the piece through
 * onSpinEnd, while each border passed plays a tick on the attached audio source. The fixture
 * records starts, ends and ticks for comparison with the final angle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/App.h"
#include "platform/ui/SpinWheel.h"

namespace tarrow::test {
namespace {

struct Wheel : ::testing::Test {
  App app;
  SpinWheel* wheel = app.createObject("wheel")->addComponent<SpinWheel>();
  AudioSource* sound = wheel->gameObject().addComponent<AudioSource>();
  std::vector<int> ends;
  int starts = 0;

  Wheel() {
    wheel->tickSound = sound;
    wheel->onSpinStart.addListener([this] { ++starts; });
    wheel->onSpinEnd.addListener([this](int piece) { ends.push_back(piece); });
  }
  void pieces(std::initializer_list<float> weights) {
    wheel->pieces.clear();
    for (float w : weights) wheel->pieces.push_back({"", "", 0, w});
  }
};

TEST_F(Wheel, ChoosesByWeightAndNeverAZeroWeightPiece) {
  pieces({1, 0, 3});
  struct Case {
    float u, fallback;
    int piece;
  };
  // The weights total 4, so piece 0 owns u below 0.25, piece 1 owns nothing and piece 2 takes the
  // rest.
  for (Case c : {Case{0.0f, 0.0f, 0}, Case{0.24f, 0.0f, 0}, Case{0.26f, 0.0f, 2}, Case{0.99f, 0.0f, 2}})
    EXPECT_EQ(wheel->choosePiece(c.u, c.fallback), c.piece) << c.u;
  pieces({2, 0, 2, 0});
  // Here u = 1 lands at the very end, on a zero weight, and the second argument then selects among
  // the weighted pieces 0 and 2.
  EXPECT_EQ(wheel->choosePiece(1.0f, 0.0f), 0) << "a landing on a zero weight goes to a weighted piece";
  EXPECT_EQ(wheel->choosePiece(1.0f, 0.9f), 2);
}

TEST_F(Wheel, ASpinEasesToRestInsideTheChosenPieceAndTicksEveryBorder) {
  pieces({1, 1, 1, 1, 0, 1, 1, 1});
  app.random().seed(7);
  for (int spin = 0; spin < 12; ++spin) {
    ends.clear();
    float from = wheel->angle();
    ASSERT_TRUE(wheel->spin());
    EXPECT_FALSE(wheel->spin()) << "one spin at a time";
    app.runFor(1.0);
    // The start angle is reduced to a single turn before subtracting, because the wheel's angle
    // keeps growing during a spin.
    float early = wheel->angle() - std::fmod(from, 360.0f);
    app.runFor(wheel->spinDuration);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], wheel->pieceAt()) << "the pointer rests in the chosen piece";
    EXPECT_NE(ends[0], 4) << "a zero-weight piece never wins";
    EXPECT_FALSE(wheel->isSpinning());
    float turned = wheel->angle() - std::fmod(from, 360.0f);
    // Two full turns per second are the minimum, and less than one more turn is added to reach the
    // chosen piece.
    EXPECT_GE(turned, 720.0f * wheel->spinDuration);
    EXPECT_LT(turned, 720.0f * wheel->spinDuration + 360.0f);
    EXPECT_LT(early, turned / 8) << "eased: the first second turns far less than an eighth";
  }
  EXPECT_EQ(starts, 12);
  // 8 pieces a turn: at least 16 borders per second of spin, 12 spins.
  EXPECT_GE(sound->oneShots().size(), 12u * 16 * 8);
}

TEST_F(Wheel, NoPiecesNoSpin) {
  EXPECT_FALSE(wheel->spin());
  EXPECT_EQ(wheel->pieceAt(), -1);
  EXPECT_EQ(starts, 0);
}

}  // namespace
}  // namespace tarrow::test
