/*
 * Builds a Bullet sphere from the radius and scale, announcing radius changes through
 * shapeChanged().
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace tarrow {

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const Vec3& scale) const {
  Vec3 s = glm::abs(scale);
  // The largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
  float r = std::max(radius_ * std::max({s.x, s.y, s.z}), 1e-3f);
  return std::make_unique<btSphereShape>(r);
}

}  // namespace tarrow
