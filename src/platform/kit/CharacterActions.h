#pragma once

#include "platform/engine/Maths.h"

namespace tarrow {

/// What a player (touch, keyboard or bot) asks of a character in one frame.
struct CharacterActions {
  Vec3 movement{0.0f};   ///< world direction on the ground plane, length 0 to 1
  bool jump = false;     ///< pressed this frame
  bool dash = false;     ///< pressed this frame
  bool jetPack = false;  ///< held
};

}  // namespace tarrow
