#pragma once
// A spinner turning about its local Z axis at 100 × speed degrees per second.
#include "platform/engine/App.h"
#include "platform/engine/Component.h"

namespace tarrow {

class Rotator : public Component {
 public:
  static constexpr float kStepSeconds = 0.01f;  ///< speed is degrees per this much time
  float speed = 3.0f;

 protected:
  void Update() override {
    transform().rotate(Vec3(0.0f, 0.0f, speed * static_cast<float>(app().deltaTime()) / kStepSeconds));
  }
};

}  // namespace tarrow
