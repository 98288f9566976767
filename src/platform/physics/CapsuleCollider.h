#pragma once

#include "platform/physics/Collider.h"

namespace tarrow {

/// A capsule standing along the object's local Y axis.
class CapsuleCollider : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f) : radius_(radius), height_(height) {}
  float radius() const { return radius_; }
  /// Total height, both caps included (never less than twice the radius).
  float height() const { return height_; }
  void setRadius(float radius);
  void setHeight(float height);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;

 private:
  float radius_;
  float height_;
};

}  // namespace tarrow
