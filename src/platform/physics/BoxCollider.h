#pragma once

#include "platform/physics/Collider.h"

namespace tarrow {

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(const Vec3& size = Vec3(1.0f)) : size_(size) {}
  /// Edge lengths in the object's local units.
  Vec3 size() const { return size_; }
  void setSize(const Vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;

 private:
  Vec3 size_;
};

}  // namespace tarrow
