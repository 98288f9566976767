/*
 * Turns keyboard and mouse events into the named axes and buttons of TouchInput, plus a queue of
 * pointer events from the left button. The event handlers only record state; apply then translates
 * it, usually once per frame, and passes on just what changed since its last call. Look movement
 * accumulates between calls and is used up by each one.
 */
#include "platform/input/KeyboardMouseInput.h"

#include <algorithm>

#include "platform/kit/TouchInput.h"

namespace tarrow {

void KeyboardMouseInput::keyChanged(InputKey key, bool down) {
  if (key != InputKey::Count) keys_[static_cast<size_t>(key)] = down;
}

void KeyboardMouseInput::mouseButtonChanged(InputMouseButton button, bool down) {
  if (button == InputMouseButton::Count) return;
  mouse_[static_cast<size_t>(button)] = down;
  if (button == InputMouseButton::Left) {
    // Decided at the moment of the press: one that begins over the interface never becomes an
    // attack, even if the cursor leaves it while the button is held.
    attackByMouse_ = down && !overInterface_;
    pointerEvents_.push_back({down ? PointerInput::Kind::Down : PointerInput::Kind::Up, cursor_});
  }
}

void KeyboardMouseInput::cursorMoved(const Vec2& position) {
  // Without a known previous position, the first move would count as a large jump of the view.
  if (hasCursor_ && mouse_[static_cast<size_t>(InputMouseButton::Right)]) lookTravel_ += position - cursor_;
  if (mouse_[static_cast<size_t>(InputMouseButton::Left)]) pointerEvents_.push_back({PointerInput::Kind::Move, position});
  cursor_ = position;
  hasCursor_ = true;
}

void KeyboardMouseInput::releaseAll() {
  // Sent before the states are cleared, so a drag in progress gets its end. Held buttons are
  // released on the next apply.
  if (mouse_[static_cast<size_t>(InputMouseButton::Left)]) pointerEvents_.push_back({PointerInput::Kind::Up, cursor_});
  keys_.fill(false);
  mouse_.fill(false);
  attackByMouse_ = false;
  lookTravel_ = Vec2(0.0f);
}

float KeyboardMouseInput::moveAxis(InputKey plusA, InputKey plusB, InputKey minusA, InputKey minusB) const {
  float v = 0.0f;
  if (keyDown(plusA) || keyDown(plusB)) v += 1.0f;
  if (keyDown(minusA) || keyDown(minusB)) v -= 1.0f;
  return v;
}

void KeyboardMouseInput::writeAxis(TouchInput& touch, const std::string& name, float value) {
  auto it = axesWritten_.find(name);
  // An axis not written yet counts as 0, so an idle keyboard does not overwrite a value set by
  // another source.
  float previous = it == axesWritten_.end() ? 0.0f : it->second;
  if (value == previous) return;
  touch.setAxis(name, value);
  axesWritten_[name] = value;
}

void KeyboardMouseInput::writeButton(TouchInput& touch, const std::string& name, bool held) {
  bool& previous = buttonsWritten_[name];
  if (held == previous) return;
  if (held) touch.press(name);
  else touch.release(name);
  previous = held;
}

void KeyboardMouseInput::apply(TouchInput& touch) {
  float h = moveAxis(InputKey::D, InputKey::Right, InputKey::A, InputKey::Left);
  float v = moveAxis(InputKey::W, InputKey::Up, InputKey::S, InputKey::Down);
  // Diagonals are no faster than straight lines, as with a joystick.
  if (h != 0.0f && v != 0.0f) {
    // Scales by 1/√2: (1, 1) becomes about (0.707, 0.707), which has length 1.
    h *= 0.70710678f;
    v *= 0.70710678f;
  }
  writeAxis(touch, "Horizontal", h);
  writeAxis(touch, "Vertical", v);
  // Screen y grows downwards; a positive look axis raises the view.
  writeAxis(touch, "LookX", std::clamp(lookTravel_.x / kLookPixelsForFullTilt, -1.0f, 1.0f));
  writeAxis(touch, "LookY", std::clamp(-lookTravel_.y / kLookPixelsForFullTilt, -1.0f, 1.0f));
  // Cleared each time, so the look axes fall back to 0 once the mouse rests; travel beyond full
  // tilt is dropped, not carried over.
  lookTravel_ = Vec2(0.0f);

  writeButton(touch, "Jump", keyDown(InputKey::Space));
  writeButton(touch, "Dash", keyDown(InputKey::LeftShift) || keyDown(InputKey::RightShift));
  writeButton(touch, "attack", keyDown(InputKey::F) || (attackByMouse_ && mouse_[0]));
  writeButton(touch, "bandeirao", keyDown(InputKey::E));
}

}  // namespace tarrow
