/*
 * Moves a character by working out one velocity per physics step. Requests and the stick direction
 * are only stored when they arrive; FixedUpdate probes the ground first, then turns the body,
 * starts a dash, picks the planar speed, decides on a jump and writes the result to the body.
 * Request and ground times are compared on stepTime_, which advances only in those steps, and -1
 * stands for "none pending". Placement calls go straight to the body and may come before Awake.
 */
#include "platform/kit/CharacterActor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

namespace {

const Vec3 kUp(0.0f, 1.0f, 0.0f);

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

// Lands exactly on the target once it is within maxDelta, so the speed does not swing around it;
// the tiny-length test also avoids dividing by zero.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 delta = target - current;
  float length = glm::length(delta);
  if (length <= maxDelta || length < 1e-6f) return target;
  return current + delta / length * maxDelta;
}

}  // namespace

void CharacterActor::Awake() { ensureParts(); }

void CharacterActor::ensureParts() {
  // A set body_ marks the whole setup as done, so every placement call can begin with this.
  if (body_) return;
  body_ = getComponent<Rigidbody>();
  if (!body_) body_ = gameObject().addComponent<Rigidbody>();
  capsule_ = getComponent<CapsuleCollider>();
  if (!capsule_) {
    capsule_ = gameObject().addComponent<CapsuleCollider>(radius, height);
    // Half the height up puts the capsule's bottom at the object's origin: 1.8 tall gives a centre
    // at 0.9. A capsule already on the object keeps its own centre.
    capsule_->setCenter(Vec3(0.0f, height * 0.5f, 0.0f));
  }
  capsule_->setFriction(0.0f);  // the actor brakes by itself; friction would stop a slide
  body_->setFreezeRotation(true);
  body_->setAngularDrag(0.0f);
}

// The last step on stable ground leaves gravity switched off, so it has to be restored here.
void CharacterActor::OnDisable() {
  // Left to itself the body falls like any other.
  if (body_ && !body_->isDestroyed()) body_->setUseGravity(true);
  move_ = Vec3(0.0f);
  jetPack_ = false;
}

// ---- ground -------------------------------------------------------------------------------

void CharacterActor::forgetGround() {
  grounded_ = false;
  stable_ = false;
  groundNormal_ = kUp;
  groundVelocity_ = Vec3(0.0f);
}

void CharacterActor::updateGround() {
  // Clearing first means each early return below leaves the actor airborne.
  forgetGround();
  if (stepTime_ < ignoreGroundUntil_) return;
  // A slightly narrower sphere dropped from the bottom cap's centre: contacts between
  // resting shapes come and go, a short sweep sees the ground every step.
  float r = radius * kProbeShrink;
  Vec3 centre = body_->position() + kUp * radius;
  QueryFilter notSelf;
  notSelf.ignoreBody = body_;
  // With radius 0.4 the probe is 0.36 wide and travels 0.04 + 0.05 = 0.09, so its lowest point
  // goes from 0.04 above the feet to 0.05 below them.
  auto hit = PhysicsWorld::of(app()).sphereCast(centre, r, -kUp, radius - r + kGroundSkin, notSelf);
  if (!hit) return;
  Vec3 normal = glm::dot(hit->normal, kUp) < 0 ? -hit->normal : hit->normal;
  if (normal.y < kMinGroundNormalY) return;  // a wall
  grounded_ = true;
  groundNormal_ = normal;
  groundVelocity_ = hit->rigidbody ? hit->rigidbody->velocity() : Vec3(0.0f);
  float slope = std::acos(std::clamp(normal.y, -1.0f, 1.0f)) * maths::kRadToDeg;
  stable_ = slope <= slopeLimit_ + kFlatTolerance;
  // Something threw the character off the ground since the last step.
  if (glm::dot(body_->velocity() - groundVelocity_, normal) > kLeaveGroundSpeed) forgetGround();
}

// ---- the step -----------------------------------------------------------------------------

void CharacterActor::FixedUpdate() {
  const float dt = static_cast<float>(Clock::kFixedStep);
  stepTime_ += dt;
  updateGround();
  if (!grounded_) noAr = true;
  // Must follow updateGround and precede the jump test, which allows a jump for kCoyoteSeconds
  // after this moment.
  if (stable_) lastStableAt_ = stepTime_;

  Vec3 v = body_->velocity();
  Vec3 planar = flat(v);
  float vertical = v.y;
  if (glm::length(move_) > 0.01f) turnToward(move_, dt);

  // A request made during the cooldown stays pending and fires if the cooldown ends before it
  // expires. At the defaults dashes start at least 0.2 + 0.4 = 0.6 s apart.
  if (dashRequestedAt_ >= 0.0 && stepTime_ >= dashReadyAt_) {
    dashDirection_ = glm::length(flat(move_)) > 0.01f ? glm::normalize(flat(move_)) : flat(transform().forward());
    if (glm::length(dashDirection_) < 1e-3f) dashDirection_ = Vec3(0, 0, 1);
    dashDirection_ = glm::normalize(dashDirection_);
    dashUntil_ = stepTime_ + dashSeconds;
    dashReadyAt_ = dashUntil_ + dashCooldownSeconds;
    dashRequestedAt_ = -1.0;
  }

  Vec3 wanted = move_ * walkSpeed;
  if (isDashing()) {
    planar = dashDirection_ * dashSpeed;
  } else if (stable_) {
    // Adding the ground's velocity makes a standing character settle at the platform's speed. Off
    // stable ground with the stick at rest no branch applies, so the planar speed from a push or a
    // jump is kept.
    planar = moveTowards(planar, wanted + flat(groundVelocity_), groundAcceleration * dt);
  } else if (glm::length(move_) > 0.01f) {
    planar = moveTowards(planar, wanted, airAcceleration * dt);
  }

  bool jumped = false;
  if (jumpRequestedAt_ >= 0.0 && stepTime_ - lastStableAt_ <= kCoyoteSeconds && lastStableAt_ >= 0.0) {
    // A rising platform adds its speed (7 + 2 = 9), a sinking one takes nothing away.
    vertical = jumpSpeed + std::max(0.0f, groundVelocity_.y);
    jumped = true;
    jumpRequestedAt_ = -1.0;
    // Clearing this stops a second jump from the same stable moment, and the ignore time keeps the
    // next probes from finding the floor while the feet are still close to it.
    lastStableAt_ = -1.0;
    ignoreGroundUntil_ = stepTime_ + kJumpGroundIgnore;
    forgetGround();
  }

  if (stable_ && !jumped) {
    // Follow the ground's plane without gravity, pressed lightly into it: no sliding.
    const Vec3& n = groundNormal_;
    // Solves for the y that keeps the velocity in the ground's plane. With normal (0.6, 0.8, 0)
    // and 4 units/s along x it gives -(0.6 * 4) / 0.8 = -3, straight down the slope.
    vertical = -(n.x * planar.x + n.z * planar.z) / n.y + groundVelocity_.y;
    body_->setUseGravity(false);
    body_->setVelocity(planar + kUp * vertical - n * kStickSpeed);
  } else {
    body_->setUseGravity(true);
    // The cap also applies to a rise that is already faster: a jump at 7 drops to 5 once the jet
    // pack is on in the air.
    if (jetPack_ && !grounded_) vertical = std::min(vertical + jetPackAcceleration * dt, jetPackMaxRiseSpeed);
    body_->setVelocity(planar + kUp * vertical);
  }

  // Expiry comes last, so a fresh request is tried in at least one step before it can lapse.
  if (jumpRequestedAt_ >= 0.0 && stepTime_ - jumpRequestedAt_ > kRequestSeconds) jumpRequestedAt_ = -1.0;
  if (dashRequestedAt_ >= 0.0 && stepTime_ - dashRequestedAt_ > kRequestSeconds) dashRequestedAt_ = -1.0;
}

void CharacterActor::turnToward(const Vec3& direction, float dt) {
  Vec3 d = flat(direction);
  if (glm::length(d) < 1e-4f) return;
  Quat current = body_->rotation();
  Quat wanted = maths::lookRotation(glm::normalize(d));
  float angle = maths::angle(current, wanted);
  if (angle < 1e-3f) return;
  // The slerp share is this step's allowed turn over the angle left. In a step of 0.02 s, 720
  // degrees/s allows 14.4, which is 0.16 of a 90 degree turn; the min stops it at the wanted
  // heading.
  body_->setRotation(maths::slerp(current, wanted, std::min(1.0f, turnSpeed * dt / angle)));
}

// ---- requests and placement -------------------------------------------------------------

void CharacterActor::setMoveDirection(const Vec3& direction) {
  Vec3 d = flat(direction);
  float length = glm::length(d);
  move_ = length > 1.0f ? d / length : d;
}

void CharacterActor::requestJump() { jumpRequestedAt_ = stepTime_; }

void CharacterActor::requestDash() { dashRequestedAt_ = stepTime_; }

void CharacterActor::teleport(const Vec3& position) {
  ensureParts();
  teleport(position, body_->rotation());
}

void CharacterActor::teleport(const Vec3& position, const Quat& rotation) {
  ensureParts();
  body_->teleport(position, rotation);
  body_->setVelocity(Vec3(0.0f));
  forgetGround();
  // Ends a running dash, but dashReadyAt_ stays, so the cooldown carries over a teleport.
  dashUntil_ = 0.0;
  jumpRequestedAt_ = dashRequestedAt_ = -1.0;
}

void CharacterActor::move(const Vec3& position) {
  ensureParts();
  body_->movePosition(position);
}

void CharacterActor::setPosition(const Vec3& position) {
  ensureParts();
  body_->setPosition(position);
}

Vec3 CharacterActor::position() const { return body_ ? body_->position() : transform().position(); }

Vec3 CharacterActor::velocity() const { return body_ ? body_->velocity() : Vec3(0.0f); }

void CharacterActor::setVelocity(const Vec3& velocity) {
  ensureParts();
  body_->setVelocity(velocity);
}

Vec3 CharacterActor::planarVelocity() const { return flat(velocity()); }

void CharacterActor::setPlanarVelocity(const Vec3& velocity) {
  ensureParts();
  body_->setVelocity(flat(velocity) + kUp * body_->velocity().y);
}

}  // namespace tarrow
