#pragma once
// The texts of a result panel (win or lose): experience, coins and trophies the match
// announces, and the player's name. The amounts credited are the lobby's business.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class Text;

class FinishInformative : public Component {
 public:
  Ref<GameObject> exp, gold, rank;  ///< each holds its text in a child
  Ref<Text> nickName;
};

}  // namespace tarrow
