/*
 * Converts pointer positions to canvas units and publishes the finger's offset from its landing
 * point as two TouchInput axes.
 */
#include "platform/kit/TouchJoystick.h"

#include "platform/engine/App.h"
#include "platform/kit/TouchInput.h"
#include "platform/ui/Canvas.h"

namespace tarrow {

void TouchJoystick::pointerDown(const Vec2& position) {
  if (!canOperate()) return;
  held_ = true;
  origin_ = position;
  apply(Vec2(0.0f));
}

void TouchJoystick::drag(const Vec2& position) {
  if (!held_) return;
  // The lower bound keeps a zero range from dividing by zero.
  Vec2 offset = (position - origin_) / std::max(range, 1e-3f);
  float length = glm::length(offset);
  // Scaling by the length keeps the direction: with range 100, an offset of (150, 200) becomes
  // (1.5, 2), length 2.5, then (0.6, 0.8).
  apply(length > 1.0f ? offset / length : offset);
}

void TouchJoystick::pointerUp() {
  // OnDisable also lands here, so an idle joystick leaves the axes untouched.
  if (!held_) return;
  held_ = false;
  apply(Vec2(0.0f));
}

Vec2 TouchJoystick::toCanvasUnits(const Vec2& screen) const {
  auto* canvas = gameObject().getComponentInParent<Canvas>();
  return canvas ? screen / canvas->scaleFactor() : screen;
}

void TouchJoystick::apply(const Vec2& value) {
  value_ = value;
  auto& input = app().shared<TouchInput>();
  input.setAxis(horizontalAxis, value.x);
  input.setAxis(verticalAxis, value.y);
}

}  // namespace tarrow
