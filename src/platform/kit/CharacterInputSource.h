#pragma once
// Where a CharacterBrain gets its actions from: the touch controls, a bot, or (on the
// desktop) the keyboard. The brain asks once per frame.
#include "platform/engine/Component.h"
#include "platform/kit/CharacterActions.h"

namespace tarrow {

class CharacterBrain;

class CharacterInputSource : public Component {
 public:
  virtual CharacterActions readActions(const CharacterBrain& brain) = 0;
};

}  // namespace tarrow
