#pragma once
// Base of widgets the player can operate. A widget acts only when it is interactable, shown,
// and no enclosing opacity group forbids interaction.
#include "platform/engine/Component.h"

namespace tarrow {

class Selectable : public Component {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool v) { interactable_ = v; }
  /// Whether a press would reach it now.
  bool canOperate() const;

 private:
  bool interactable_ = true;
};

}  // namespace tarrow
