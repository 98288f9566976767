/*
 * Checks the rounding, interpolation and rotation helpers with values that can be worked out by
 * hand. Rotations are mostly compared by the angle between them, since a quaternion and its
 * negative, or two different sets of Euler angles, can mean the same turn. Angles are in degrees,
 * and float results get a tolerance except where a helper must return a value exactly.
 */
#include <gtest/gtest.h>

#include "platform/engine/Maths.h"

namespace tarrow::test {
namespace {

TEST(Maths, RoundHalfToEven) {
  struct Case {
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; 2.4 and 2.6 are no ties and
    // go to the nearest.
    float in, out;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.4f, 2}, {2.6f, 3}};
  for (auto c : cases) EXPECT_EQ(maths::roundHalfEven(c.in), c.out) << c.in;
  EXPECT_EQ(maths::roundToInt(7.5f), 8);
}

TEST(Maths, Clamp01) {
  EXPECT_EQ(maths::clamp01(-1.0f), 0.0f);
  EXPECT_EQ(maths::clamp01(0.25f), 0.25f);
  EXPECT_EQ(maths::clamp01(3.0f), 1.0f);
}

TEST(Maths, VectorSlerpInterpolatesDirectionAndLength) {
  Vec3 half = maths::slerpVector({2, 0, 0}, {0, 0, 4}, 0.5f);
  // Length is interpolated apart from direction: halfway from 2 to 4 is 3, where a straight blend
  // would give about 2.24.
  EXPECT_NEAR(glm::length(half), 3.0f, 1e-5f);
  EXPECT_NEAR(half.x, half.z, 1e-5f) << "halfway along the arc is 45 degrees";
  // The fraction is clamped, so 1.5 ends at the target just as 1 does.
  EXPECT_EQ(maths::slerpVector({2, 0, 0}, {0, 0, 4}, 1.5f), maths::slerpVector({2, 0, 0}, {0, 0, 4}, 1.0f));
  Vec3 opposite = maths::slerpVector({1, 0, 0}, {-1, 0, 0}, 0.5f);
  // A straight blend would pass through zero here and lose its direction.
  EXPECT_NEAR(glm::length(opposite), 1.0f, 1e-5f) << "opposite vectors turn through a perpendicular";
  // A short vector toward a long one in nearly the same direction (a copy gliding out of the
  // origin): the arc is too small for a perpendicular, the result still a number.
  Vec3 target(9.979553f, -0.976592f, 19.989624f);
  Vec3 along = maths::slerpVector(target * 0.0045f, target, 0.5f);
  EXPECT_FALSE(glm::any(glm::isnan(along)));
  // The length starts at 0.0045 of the target's and gains half of the remaining 0.9955, giving
  // about 0.502 of it.
  EXPECT_NEAR(glm::length(along), glm::length(target) * (0.0045f + 0.9955f * 0.5f), 1e-3f);
}

TEST(Maths, QuaternionSlerpAndDot) {
  Quat a = maths::identity();
  Quat b = maths::fromEuler({0, 90, 0});
  EXPECT_NEAR(maths::toEuler(maths::slerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
  EXPECT_NEAR(maths::dot(a, a), 1.0f, 1e-6f);
  EXPECT_NEAR(maths::angle(a, -a), 0.0f, 1e-3f) << "q and -q are the same rotation";
  // Aiming at the negated quaternion must still end at the same 90-degree turn.
  EXPECT_NEAR(maths::angle(a, maths::slerp(a, -b, 1.0f)), 90.0f, 1e-3f);
}

TEST(Maths, MoveAndRotateTowardsStepAndArriveExactly) {
  struct Move {
    Vec3 from, to;
    float step;
    Vec3 expected;
  } moves[] = {
      {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
      {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},     // exactly within the step
      {{0, 0, 0}, {3, 4, 0}, 50, {3, 4, 0}},    // never beyond
      {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},     // already there
      {{0, 0, 0}, {0, 0, -8}, 2, {0, 0, -2}},
  };
  for (const auto& m : moves) {
    Vec3 got = maths::moveTowards(m.from, m.to, m.step);
    EXPECT_NEAR(glm::length(got - m.expected), 0.0f, 1e-5f) << m.step;
  }
  Quat start = maths::identity(), goal = maths::fromEuler({0, 90, 0});
  EXPECT_NEAR(maths::angle(maths::rotateTowards(start, goal, 30), start), 30.0f, 1e-2f);
  EXPECT_NEAR(maths::toEuler(maths::rotateTowards(start, goal, 30)).y, 30.0f, 1e-2f);
  // A step of 200 degrees exceeds the 90 to go and stops at the goal.
  EXPECT_NEAR(maths::angle(maths::rotateTowards(start, goal, 200), goal), 0.0f, 1e-2f);
  // With no angle left there is no axis to turn about, so the goal must come back unchanged.
  EXPECT_EQ(maths::rotateTowards(goal, goal, 5), goal);
}

TEST(Maths, EulerRoundTripInZeroTo360) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 270, 5}, {80, 190, 300}, {0, 359, 0}, {45, 0, 180}};
  for (Vec3 e : cases) {
    Vec3 back = maths::toEuler(maths::fromEuler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_NEAR(maths::angle(maths::fromEuler(back), maths::fromEuler(e)), 0.0f, 0.05f)
        << e.x << "," << e.y << "," << e.z;
    // Just the case with pitch 350 is left out here; it has to match as a rotation but not angle
    // by angle.
    if (e.x < 90) {
      EXPECT_NEAR(glm::length(back - e), 0.0f, 0.05f) << "the same angles come back";
    }
  }
  // Yaw is outermost: pitching a yawed object keeps its heading.
  Vec3 fwd = maths::fromEuler({30, 90, 0}) * Vec3(0, 0, 1);
  // Yaw 90 points forward along +x, and the pitch of 30 leaves cos 30, about 0.87, of it there.
  EXPECT_GT(fwd.x, 0.8f);
}

}  // namespace
}  // namespace tarrow::test
