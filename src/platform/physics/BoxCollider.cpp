#include "platform/physics/BoxCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace tarrow {

void BoxCollider::setSize(const Vec3& size) {
  size_ = size;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const Vec3& scale) const {
  Vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vec3(1e-3f));
  auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // Bullet keeps its margin inside the box; a thin board needs a thinner one.
  float thinnest = std::min({half.x, half.y, half.z});
  shape->setMargin(std::min(0.04f, thinnest * 0.5f));
  return shape;
}

}  // namespace tarrow
