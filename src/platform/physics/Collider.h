#pragma once
// The shape of an object in the physics world. A collider belongs to the nearest Rigidbody
// on its object or above it; without one it is static and follows its transform. A trigger
// collider is a volume that reports entries and exits instead of pushing back. Colliders can
// be switched between solid and trigger, resized and enabled or disabled at any time; the
// change takes effect at the next physics step or query.
#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

class btCollisionShape;
class btCollisionObject;

namespace tarrow {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  /// Offset of the shape from the object's origin, in the object's local units.
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& center);
  float friction() const { return friction_; }
  void setFriction(float friction);
  float bounciness() const { return bounciness_; }
  void setBounciness(float bounciness);

  /// The body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const { return attached_; }
  /// True once the collider takes part in the physics world.
  bool inWorld() const { return world_ != nullptr; }

 protected:
  /// The shape at the given absolute scale of the object.
  virtual std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const = 0;
  /// Subclasses call this when a size changes.
  void shapeChanged();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;

  bool trigger_ = false;
  Vec3 center_{0.0f};
  float friction_ = 0.5f;
  float bounciness_ = 0.0f;

  // Physics world bookkeeping, owned by PhysicsWorld.
  PhysicsWorld* world_ = nullptr;
  int id_ = 0;                       // registration id, unique within the world
  Rigidbody* attached_ = nullptr;    // body it moves with (solid part or trigger)
  Rigidbody* partOf_ = nullptr;      // body whose compound shape holds it
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> lone_;  // its own object when not part of a compound
  Vec3 builtScale_{0.0f};
  uint64_t scaleSeenAt_ = UINT64_MAX;  // transform pose version at the last scale check
  uint64_t placedAt_ = UINT64_MAX;     // transform pose version the lone object stands at
  bool shapeDirty_ = true;
  bool dirty_ = false;  // queued for rebuilding in the world
};

}  // namespace tarrow
