#include "platform/kit/FollowCamera.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/kit/TouchInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

namespace {
constexpr float kWallGap = 0.05f;       // units kept between the lens sphere and a wall
constexpr float kPitchStep = 15.0f;     // degrees tried at a time when the way back is blocked
constexpr float kHighestPitch = 85.0f;  // degrees: looking down on the character's head
constexpr float kGroundProbe = 0.3f;    // units above and below the feet where ground counts as stood on
}

void FollowCamera::setAngles(float yawDegrees, float pitchDegrees) {
  yaw_ = yawDegrees;
  pitch_ = std::clamp(pitchDegrees, minPitch, maxPitch);
}

void FollowCamera::LateUpdate() {
  GameObject* t = target_.get();
  if (!t) return;
  const TouchInput& touch = app().shared<TouchInput>();
  float dt = static_cast<float>(app().deltaTime());
  setAngles(yaw_ + touch.axis(lookHorizontalAxis) * yawSpeed * dt, pitch_ - touch.axis(lookVerticalAxis) * pitchSpeed * dt);

  Vec3 feet = t->transform().position();
  QueryFilter self;
  self.ignoreBody = t->getComponent<Rigidbody>();
  if (groundOf_ != t) groundOf_ = nullptr;
  if (PhysicsWorld::of(app()).raycast(feet + Vec3(0, kGroundProbe, 0), Vec3(0, -1, 0), 2.0f * kGroundProbe, self)) {
    groundOf_ = t;
    groundHeight_ = feet.y;
  }
  Vec3 head = feet + Vec3(0.0f, focusHeight, 0.0f);
  Vec3 focus = head;
  if (groundOf_) focus.y = std::max(focus.y, groundHeight_ + focusHeight - fallFollow);
  // The player's own pitch first; where a wall would push the camera into the character, a
  // steeper one, up to looking down from above the head.
  float bestPitch = pitch_, bestReach = -1.0f;
  for (float p = pitch_; p <= kHighestPitch + 0.01f; p += kPitchStep) {
    Vec3 back = -(maths::fromEuler(Vec3(p, yaw_, 0.0f)) * Vec3(0, 0, 1));
    float reach = sweptReach(focus, back);
    if (reach > bestReach) bestPitch = p, bestReach = reach;
    if (reach >= std::min(nearest, distance)) {
      bestPitch = p, bestReach = reach;
      break;
    }
    if (p >= kHighestPitch) break;
  }
  Quat rotation = maths::fromEuler(Vec3(bestPitch, yaw_, 0.0f));
  Vec3 eye = focus - rotation * Vec3(0, 0, 1) * bestReach;
  transform().setPosition(eye);
  // Held above a fall, it turns to watch the character drop.
  transform().setRotation(head == focus || glm::length(head - eye) < 1e-3f ? rotation : maths::lookRotation(head - eye));
}

float FollowCamera::sweptReach(const Vec3& focus, const Vec3& back) const {
  QueryFilter filter;
  filter.ignoreBody = target_ ? target_->getComponent<Rigidbody>() : nullptr;
  auto hit = PhysicsWorld::of(app()).sphereCast(focus, lensRadius, back, distance, filter);
  return hit ? std::max(0.0f, hit->distance - kWallGap) : distance;
}

}  // namespace tarrow
