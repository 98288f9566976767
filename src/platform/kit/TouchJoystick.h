#pragma once
// An on-screen joystick: the finger's offset from where it landed, up to `range` canvas
// units, sets two virtual axes of TouchInput ("Horizontal" and "Vertical" by default).
#include <string>

#include "platform/engine/Maths.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class TouchJoystick : public Selectable {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float range = 100.0f;  ///< canvas units from the centre to full tilt

  void pointerDown(const Vec2& position);
  void drag(const Vec2& position);
  void pointerUp();
  /// The axes it sets now, each in [-1, 1], length at most 1.
  Vec2 value() const { return value_; }

 protected:
  void OnDisable() override { pointerUp(); }

 private:
  void apply(const Vec2& value);
  bool held_ = false;
  Vec2 origin_{0.0f};
  Vec2 value_{0.0f};
};

}  // namespace tarrow
