#pragma once
// An obstacle shuttling `distance` units out and back along X (`horizontal`) or Z from where
// it was placed, started `offset` units along the way.
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

class MovableObs : public Component {
 public:
  float distance = 5.0f;
  bool horizontal = true;  ///< X; otherwise Z
  float speed = 3.0f;      ///< units per second
  float offset = 0.0f;
  bool isForward = true;
  Vec3 startPos{0.0f};

 protected:
  void Awake() override;
  void Update() override;

 private:
  Vec3 axis() const { return horizontal ? Vec3(1, 0, 0) : Vec3(0, 0, 1); }
};

}  // namespace tarrow
