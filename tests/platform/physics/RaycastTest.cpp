/*
 * Casts rays straight down at shapes placed at known heights and compares the hit with distances
 * worked out by hand. No test here runs time: the queries must see the colliders as soon as they
 * are placed.
 */
#include "platform/physics/PhysicsFixture.h"

namespace tarrow::testing {
namespace {

using RaycastTest = PhysicsFixture;

TEST_F(RaycastTest, HitsTheNearestSolidColliderWithPointNormalAndDistance) {
  floorBox("Floor", Vec3(0, 0, 0));
  // The crate's top is at 2, so a ray from 10 travels 8; the floor below it is hit by the same
  // line but further on.
  GameObject* crate = floorBox("Crate", Vec3(3, 2, 0), Vec3(1, 1, 1));
  volume("Fog", Vec3(3, 5, 0), Vec3(2, 2, 2));

  auto hit = world().raycast(Vec3(3, 10, 0), Vec3(0, -1, 0), 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), crate);
  EXPECT_NEAR(hit->distance, 8.0f, 1e-3f);
  EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);

  // The fog fills heights 4 to 6 above the crate, so once triggers count it is the nearer hit.
  QueryFilter withTriggers;
  withTriggers.includeTriggers = true;
  auto fog = world().raycast(Vec3(3, 10, 0), Vec3(0, -1, 0), 100, withTriggers);
  ASSERT_TRUE(fog);
  EXPECT_EQ(fog->collider->gameObject().name(), "Fog");

  EXPECT_FALSE(world().raycast(Vec3(3, 10, 0), Vec3(0, -1, 0), 7.5f));  // too short
  EXPECT_FALSE(world().raycast(Vec3(3, 10, 0), Vec3(0, 1, 0), 100));    // looking away
}

TEST_F(RaycastTest, IgnoresTheCastersOwnBodyAndNamesTheHitPart) {
  floorBox("Floor", Vec3(0, 0, 0));
  GameObject* me = ball("Me", Vec3(0, 5, 0));
  me->getComponent<Rigidbody>()->setKinematic(true);
  GameObject* other = app.createObject("Other");
  other->transform().setPosition(Vec3(0, 2, 0));
  other->addComponent<Rigidbody>()->setKinematic(true);
  // Five units to the side, out of the ray's way, so naming the body alone would not tell which
  // part was hit.
  other->addComponent<SphereCollider>(0.25f)->setCenter(Vec3(5, 0, 0));
  auto* top = other->addComponent<BoxCollider>(Vec3(1));

  QueryFilter notMe;
  notMe.ignoreBody = me->getComponent<Rigidbody>();
  auto hit = world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, notMe);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, top);
  EXPECT_EQ(hit->rigidbody, other->getComponent<Rigidbody>());
  // The box reaches up to 2.5, and 10 - 2.5 = 7.5.
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);

  // The same ray without the filter stops at the ball's top, at 5.5, which shows that the filter
  // made the difference above.
  auto self = world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100);
  ASSERT_TRUE(self);
  EXPECT_EQ(&self->collider->gameObject(), me);
  EXPECT_NEAR(self->distance, 4.5f, 1e-3f);
}

}  // namespace
}  // namespace tarrow::testing
