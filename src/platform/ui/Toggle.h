#pragma once
// An on/off switch.
#include "platform/engine/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class Toggle : public Selectable, public PointerClickHandler {
 public:
  Event<bool> onValueChanged;

  bool isOn() const { return on_; }
  /// Changes the state; listeners hear of a change unless notify is false.
  void setIsOn(bool on, bool notify = true) {
    if (on_ == on) return;
    on_ = on;
    if (notify) onValueChanged.invoke(on_);
  }
  /// The player's tap.
  bool tap() {
    if (!canOperate()) return false;
    setIsOn(!on_);
    return true;
  }
  void handlePointerClick(const PointerEventData&) override { tap(); }

 private:
  bool on_ = false;
};

}  // namespace tarrow
