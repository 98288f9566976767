/*
 * Builds a Bullet capsule from radius, height and scale; both setters mark the shape for
 * rebuilding.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace tarrow {

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const Vec3& scale) const {
  Vec3 s = glm::abs(scale);
  float r = std::max(radius_ * std::max(s.x, s.z), 1e-3f);
  // Radius 0.5 and height 2 at scale (1, 2, 3) give r 1.5, total 4, cylinder 1.
  float total = height_ * s.y;
  // Bullet's height is the cylinder between the caps.
  return std::make_unique<btCapsuleShape>(r, std::max(0.0f, total - 2.0f * r));
}

}  // namespace tarrow
