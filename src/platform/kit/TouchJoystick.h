#pragma once
// An on-screen joystick: the finger's offset from where it landed, up to `range` canvas
// units, sets two virtual axes of TouchInput ("Horizontal" and "Vertical" by default).
#include <string>

#include "platform/engine/Maths.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class TouchJoystick : public Selectable,
                      public PointerDownHandler,
                      public DragHandler,
                      public PointerUpHandler {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float range = 100.0f;  ///< canvas units from the centre to full tilt

  void pointerDown(const Vec2& position);
  void drag(const Vec2& position);
  void pointerUp();
  // Pointer events come in screen pixels; the joystick works in canvas units.
  void handlePointerDown(const PointerEventData& e) override { pointerDown(toCanvasUnits(e.position)); }
  void handleDrag(const PointerEventData& e) override { drag(toCanvasUnits(e.position)); }
  void handlePointerUp(const PointerEventData&) override { pointerUp(); }
  /// The axes it sets now, each in [-1, 1], length at most 1.
  Vec2 value() const { return value_; }

 protected:
  void OnDisable() override { pointerUp(); }

 private:
  void apply(const Vec2& value);
  Vec2 toCanvasUnits(const Vec2& screen) const;
  bool held_ = false;
  Vec2 origin_{0.0f};
  Vec2 value_{0.0f};
};

}  // namespace tarrow
