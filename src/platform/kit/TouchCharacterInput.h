#pragma once
// Feeds a character's brain from the touch controls: the move joystick's axes, seen from the
// brain's camera, and the "Jump" and "Dash" buttons as pressed this frame.
#include <string>

#include "platform/kit/CharacterInputSource.h"

namespace tarrow {

class TouchCharacterInput : public CharacterInputSource {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string jumpButton = "Jump";
  std::string dashButton = "Dash";
  std::string jetPackButton;  ///< held button for the jet pack; none by default

  CharacterActions readActions(const CharacterBrain& brain) override;
};

}  // namespace tarrow
