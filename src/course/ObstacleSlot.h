#pragma once
// A place a course keeps for an obstacle or hazard (pendulum, push pad, fake glass, rising
// lava…): its kind and a word on what goes there. The obstacles fill these places.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class ObstacleSlot : public Component {
 public:
  std::string kind;
  std::string note;
};

}  // namespace tarrow
