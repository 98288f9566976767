/*
 * Places the camera on an orbit around the target each frame, in LateUpdate so that it follows
 * movement made in Update. The look axes change the stored angles, which give the rotation and the
 * line back from the focus point, and a ray along that line shortens the reach.
 */
#include "platform/kit/FollowCamera.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/kit/TouchInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

namespace {
constexpr float kWallGap = 0.2f;  // units kept between the camera and a wall behind it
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
  // The minus makes a positive vertical axis look up. Half tilt for 0.5 s at 180 degrees/s turns
  // the yaw by 45.
  setAngles(yaw_ + touch.axis(lookHorizontalAxis) * yawSpeed * dt, pitch_ - touch.axis(lookVerticalAxis) * pitchSpeed * dt);

  Quat rotation = maths::fromEuler(Vec3(pitch_, yaw_, 0.0f));
  Vec3 focus = t->transform().position() + Vec3(0.0f, focusHeight, 0.0f);
  Vec3 back = -(rotation * Vec3(0, 0, 1));
  float reach = distance;
  QueryFilter filter;
  filter.ignoreBody = t->getComponent<Rigidbody>();
  // A wall 3 units back leaves a reach of 2.8; one nearer than the gap puts the camera on the
  // focus point.
  if (auto hit = PhysicsWorld::of(app()).raycast(focus, back, distance, filter))
    reach = std::max(0.0f, hit->distance - kWallGap);
  transform().setPosition(focus + back * reach);
  transform().setRotation(rotation);
}

}  // namespace tarrow
