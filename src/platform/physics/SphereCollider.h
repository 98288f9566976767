#pragma once

#include "platform/physics/Collider.h"

namespace tarrow {

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}
  /// Local units; the largest axis of the object's scale applies.
  float radius() const { return radius_; }
  void setRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;

 private:
  float radius_;
};

}  // namespace tarrow
