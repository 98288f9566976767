#pragma once
// Marks a player's punch volume (the trigger on the fist) with the player it belongs to, so
// a struck player knows whose punch it is and never strikes itself.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class Impact_Player : public Component {
 public:
  Ref<GameObject> player;  ///< the root of the punching player's object
};

}  // namespace tarrow
