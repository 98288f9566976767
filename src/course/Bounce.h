#pragma once
// A push pad's values. A volume tagged "BlockDash" carries one: a player entering it is
// thrown back with `force` for `stunTime` seconds (the player's own rule reads these).
#include "platform/engine/Component.h"

namespace tarrow {

class Bounce : public Component {
 public:
  float force = 10.0f;     ///< units per second
  float stunTime = 0.5f;   ///< seconds the push lasts
};

}  // namespace tarrow
