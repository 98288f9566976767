#pragma once
// The level-up gift panel: shows the level reached and the coins and gems it paid (the menu
// player credits them).
#include "platform/engine/Component.h"

namespace tarrow {

class Text;

class LevelUp : public Component {
 public:
  Ref<GameObject> panel;
  Ref<Text> txt_level, txt_gold, txt_gema;

  void receber(int level, int gold, int gema);
};

}  // namespace tarrow
