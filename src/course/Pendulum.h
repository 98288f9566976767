#pragma once
// A swinging obstacle: limit × sin(t + random × speed) degrees about its chosen axis, on the
// device's own clock. Without a random start every pendulum swings in step.
#include "platform/engine/Component.h"

namespace tarrow {

class Pendulum : public Component {
 public:
  float speed = 1.5f;       ///< scales the phase offset only
  float limit = 75.0f;      ///< degrees
  bool randomStart = false;
  float random = 0.0f;      ///< phase drawn at creation when `randomStart`
  bool x = false, y = false, z = false;  ///< swing axes; the last one set wins (x over y over z)

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace tarrow
