/*
 * Builds a three-level hierarchy and changes it step by step, checking that the leaf's world pose
 * and its version number follow changes made above it. The steps build on one another, so each
 * expected value depends on the ones before it. A last change to a former ancestor must leave the
 * leaf alone.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"

namespace tarrow::test {
namespace {

void expectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The world pose is kept between reads: every change above a transform must reach it.
TEST(Transform, WorldPoseFollowsEveryChangeAboveItAndTheVersionTellsOfIt) {
  App app;
  GameObject* root = app.createObject("Root");
  GameObject* middle = app.createObject("Middle", root);
  GameObject* leaf = app.createObject("Leaf", middle);
  GameObject* other = app.createObject("Other");
  middle->transform().setLocalPosition(Vec3(0, 0, 1));
  leaf->transform().setLocalPosition(Vec3(1, 0, 0));
  Transform& t = leaf->transform();
  expectNear(t.position(), Vec3(1, 0, 1));

  struct Change {
    const char* what;
    std::function<void()> apply;
    Vec3 position;
    Vec3 scale;
  };
  // The order of the rows matters. With the root at x = 10, the leaf's offset (1, 0, 1) turns
  // under a 90 degree yaw into (1, 0, -1), giving (11, 0, -1). Doubling the middle stretches only
  // the leaf's own offset, giving z = -2. Changing parent with false keeps the local values, so
  // under the unmoved Other the leaf lands at (2, 0, 1).
  const std::vector<Change> changes{
      {"root moves", [&] { root->transform().setPosition(Vec3(10, 0, 0)); }, Vec3(11, 0, 1), Vec3(1)},
      {"root turns", [&] { root->transform().setEulerAngles(Vec3(0, 90, 0)); }, Vec3(11, 0, -1), Vec3(1)},
      {"middle grows", [&] { middle->transform().setLocalScale(Vec3(2)); }, Vec3(11, 0, -2), Vec3(2)},
      {"middle changes parent", [&] { middle->transform().setParent(other, false); }, Vec3(2, 0, 1), Vec3(2)},
      {"new parent moves", [&] { other->transform().setLocalPosition(Vec3(0, 5, 0)); }, Vec3(2, 5, 1), Vec3(2)},
      {"leaf is set in world space", [&] { t.setPosition(Vec3(3, 3, 3)); }, Vec3(3, 3, 3), Vec3(2)},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    uint64_t before = t.poseVersion();
    change.apply();
    // The version is compared before the pose is read again, so it must report the change without
    // needing a read to trigger it.
    EXPECT_GT(t.poseVersion(), before);
    expectNear(t.position(), change.position);
    expectNear(t.lossyScale(), change.scale);
    // The local origin must map to the same place as position(), so the two ways of reading the
    // pose cannot drift apart.
    expectNear(t.transformPoint(Vec3(0)), change.position);
  }

  uint64_t settled = t.poseVersion();
  root->transform().setPosition(Vec3(-4, 0, 0));  // no longer above the leaf
  EXPECT_EQ(t.poseVersion(), settled);
  expectNear(t.position(), Vec3(3, 3, 3));
}

}  // namespace
}  // namespace tarrow::test
