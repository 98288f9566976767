/*
 * Keeps a body's settings and motion in plain fields and mirrors them into the Bullet body
 * whenever one exists, so setters also work before there is one. Enabling registers with the
 * scene's PhysicsWorld; disabling or destruction takes it out again. Mass and kinematic changes
 * only mark the body dirty for the world, while velocities, teleports and the rotation lock reach
 * Bullet at once. Continuous forces add up in fields until the next step.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace tarrow {

using physics::fromBt;
using physics::toBt;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_) world_->remove(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::of(app()).add(*this); }

void Rigidbody::OnDisable() {
  if (world_) world_->remove(*this);
}

void Rigidbody::setMass(float kilograms) {
  // The floor keeps addForce's division by mass_ finite: setMass(0) stores 0.0001.
  mass_ = std::max(kilograms, 1e-4f);
  if (world_) world_->markDirty(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (world_) world_->markDirty(*this);
}

void Rigidbody::setFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  // The angular factor only scales later torques and contact impulses, so spin the body already
  // has must be zeroed separately.
  if (freeze) setAngularVelocity(Vec3(0.0f));
  if (body_) body_->setAngularFactor(freeze ? 0.0f : 1.0f);
}

Vec3 Rigidbody::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& velocity) {
  velocity_ = velocity;
  if (body_) body_->setLinearVelocity(toBt(velocity));
}

Vec3 Rigidbody::angularVelocity() const { return body_ ? fromBt(body_->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::setAngularVelocity(const Vec3& velocity) {
  angularVelocity_ = velocity;
  if (body_) body_->setAngularVelocity(toBt(velocity));
}

Vec3 Rigidbody::position() const {
  // A kinematic body follows its transform, so Bullet's pose is read for dynamic bodies only.
  return body_ && !kinematic_ ? fromBt(body_->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  return body_ && !kinematic_ ? fromBt(body_->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::setPosition(const Vec3& position) { teleport(position, rotation()); }

void Rigidbody::setRotation(const Quat& rotation) { teleport(position(), rotation); }

void Rigidbody::teleport(const Vec3& position, const Quat& rotation) {
  transform().setPosition(position);
  transform().setRotation(rotation);
  writtenPosition_ = transform().position();
  writtenRotation_ = transform().rotation();
  // A move requested earlier would otherwise still run in the next step and undo the jump.
  pendingPosition_.reset();
  pendingRotation_.reset();
  if (body_) {
    // Both poses, so a kinematic body does not take the jump for a velocity.
    btTransform pose = toBt(position, glm::normalize(rotation));
    body_->setWorldTransform(pose);
    body_->setInterpolationWorldTransform(pose);
  }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: acceleration_ += force; break;
    // Starts from velocity(), which includes what Bullet has changed since the last set. With mass
    // 2, an impulse of 10 adds 5 units/s, a VelocityChange of 10 adds 10.
    case ForceMode::Impulse: setVelocity(velocity() + force / mass_); break;
    case ForceMode::VelocityChange: setVelocity(velocity() + force); break;
  }
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  if (kinematic_ || freezeRotation_) return;
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: angularAcceleration_ += torque; break;
    case ForceMode::Impulse:
      // Turning this impulse into spin takes the inertia held by the Bullet body; without one the
      // spin stays as it is.
      if (body_) {
        body_->applyTorqueImpulse(toBt(torque));
        angularVelocity_ = fromBt(body_->getAngularVelocity());
      }
      break;
    case ForceMode::VelocityChange: setAngularVelocity(angularVelocity() + torque); break;
  }
}

// addTorque works in world axes: for a body turned 90° about Y, (1, 0, 0) becomes (0, 0, -1).
void Rigidbody::addRelativeTorque(const Vec3& torque, ForceMode mode) { addTorque(rotation() * torque, mode); }

}  // namespace tarrow
