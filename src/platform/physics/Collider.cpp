/*
 * Stores a collider's settings and tells the world it is registered with about changes, so the
 * Bullet side is rebuilt later. OnEnable registers it; OnDisable or the destructor takes it out.
 * Without a world the setters just store.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/engine/App.h"
#include "platform/physics/PhysicsWorld.h"

namespace tarrow {

Collider::Collider() = default;

Collider::~Collider() {
  if (world_) world_->remove(*this);
}

void Collider::setTrigger(bool trigger) {
  // Setting the same value again must not disturb contact pairs.
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  if (world_) world_->kindChanged(*this);
}

void Collider::setCenter(const Vec3& center) {
  center_ = center;
  if (world_) world_->markDirty(*this);
}

void Collider::setFriction(float friction) {
  friction_ = friction;
  if (world_) world_->markDirty(*this);
}

void Collider::setBounciness(float bounciness) {
  bounciness_ = bounciness;
  if (world_) world_->markDirty(*this);
}

void Collider::shapeChanged() {
  shapeDirty_ = true;
  if (world_) world_->markDirty(*this);
}

void Collider::OnEnable() { PhysicsWorld::of(app()).add(*this); }

void Collider::OnDisable() {
  if (world_) world_->remove(*this);
}

}  // namespace tarrow
