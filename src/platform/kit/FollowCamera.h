#pragma once
// A third-person camera that orbits its target: the look joystick turns it (yaw and pitch
// speeds in degrees per second at full tilt; the game takes them from the player's stored
// sensitivity), and it pulls in when a wall stands between it and the target.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class GameObject;

class FollowCamera : public Component {
 public:
  float yawSpeed = 180.0f;    ///< degrees/s
  float pitchSpeed = 120.0f;  ///< degrees/s
  float distance = 6.0f;      ///< units behind the focus point
  float focusHeight = 1.6f;   ///< units above the target's origin
  float minPitch = -20.0f;    ///< degrees (negative looks up)
  float maxPitch = 60.0f;
  std::string lookHorizontalAxis = "LookX";
  std::string lookVerticalAxis = "LookY";

  GameObject* target() const { return target_.get(); }
  void setTarget(GameObject* target) { target_ = target; }
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  void setAngles(float yawDegrees, float pitchDegrees);

 protected:
  void LateUpdate() override;

 private:
  Ref<GameObject> target_;
  float yaw_ = 0.0f;
  float pitch_ = 15.0f;
};

}  // namespace tarrow
