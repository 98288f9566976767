#pragma once
// Base of widgets the player can operate. A widget acts only when it is interactable, shown,
// no enclosing opacity group forbids interaction, and no shown touch-blocking panel is drawn
// over it (Graphic::blocksTouches).
#include "platform/engine/Component.h"

namespace tarrow {

class Selectable : public Component {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool v) { interactable_ = v; }
  /// Whether a press would reach it now.
  bool canOperate() const;
  /// Whether a shown touch-blocking panel lies over it.
  bool coveredByPanel() const;

 private:
  bool interactable_ = true;
};

}  // namespace tarrow
