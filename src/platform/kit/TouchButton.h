#pragma once
// An on-screen button that drives one virtual button of TouchInput while a finger is on it.
// It also reports a double tap: two presses less than 0.3 s apart raise IsDoubleTap for 1 s
// (the menu's character preview opens the skin shop on it).
#include <string>

#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class TouchButton : public Selectable, public PointerDownHandler, public PointerUpHandler {
 public:
  static constexpr double kOneTapSeconds = 0.3;     ///< a press counts toward a double tap this long
  static constexpr double kDoubleTapSeconds = 1.0;  ///< a double tap stays raised this long

  explicit TouchButton(std::string virtualButton = {}) : buttonName(std::move(virtualButton)) {}

  std::string buttonName;     ///< the virtual button it drives ("Jump", "Dash", …)
  bool IsDoubleTap = false;   ///< a double tap happened within the last second
  int count = 0;              ///< recent presses counted toward a double tap

  /// A finger lands on the button; ignored while it cannot be operated.
  void pointerDown();
  void pointerUp();
  bool isPressed() const { return pressed_; }
  void handlePointerDown(const PointerEventData&) override { pointerDown(); }
  void handlePointerUp(const PointerEventData&) override { pointerUp(); }

  void desactiveOneTap();
  void desactiveDoubleTap();

 protected:
  void OnDisable() override;

 private:
  void countTap();
  bool pressed_ = false;
};

}  // namespace tarrow
