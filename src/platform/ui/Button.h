#pragma once
// A button: click listeners run when the player (or a test, or the desktop shell) presses it,
// with a click among the device's interface sounds.
#include <string>

#include "platform/engine/AudioSource.h"
#include "platform/engine/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class Button : public Selectable, public PointerClickHandler {
 public:
  Event<> onClick;
  std::string clickClip = "click";
  /// Presses the button; returns false (and runs nothing) when it cannot be operated.
  bool click() {
    if (!canOperate()) return false;
    interfaceSounds(app()).playOneShot(clickClip);
    onClick.invoke();
    return true;
  }
  void handlePointerClick(const PointerEventData&) override { click(); }
};

}  // namespace tarrow
