#pragma once
// A button: click listeners run when the player (or a test, or the desktop shell) presses it.
#include "platform/engine/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class Button : public Selectable, public PointerClickHandler {
 public:
  Event<> onClick;
  /// Presses the button; returns false (and runs nothing) when it cannot be operated.
  bool click() {
    if (!canOperate()) return false;
    onClick.invoke();
    return true;
  }
  void handlePointerClick(const PointerEventData&) override { click(); }
};

}  // namespace tarrow
