#pragma once
// A third-person camera that orbits its target: the look joystick turns it (yaw and pitch
// speeds in degrees per second at full tilt; the game takes them from the player's stored
// sensitivity). A sphere as wide as the lens is swept from the target's head back to where
// the camera would be: a wall in the way pulls it in, and where that would bring it into the
// character it rises over the character's head instead, still looking at it, so it never ends
// inside a wall or the character and the player stays in view. When the target falls off the
// course the camera follows only a little way down and then looks down after it from the
// course, until the target lands or the game gives it another target (a player to spectate).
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
  float lensRadius = 0.3f;    ///< units: the sphere swept against the course
  float nearest = 1.4f;       ///< units from the focus point: closer would be inside the character
  float fallFollow = 4.0f;    ///< units the camera follows a fall below the ground last stood on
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
  /// Where the camera goes for an orbit at this pitch, and how far from the focus it gets.
  float sweptReach(const Vec3& focus, const Vec3& back) const;

  Ref<GameObject> target_;
  const GameObject* groundOf_ = nullptr;  ///< the target whose ground is known
  float groundHeight_ = 0.0f;             ///< where its feet last stood on something
  float yaw_ = 0.0f;
  float pitch_ = 15.0f;
};

}  // namespace tarrow
