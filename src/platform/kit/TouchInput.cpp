/*
 * Keeps the state of named axes and buttons between the widgets that write it and the game code
 * that polls it. Presses and releases are stamped with a frame number, and the down and up queries
 * compare that stamp with the clock's current frame, so nothing has to be cleared when a frame
 * ends.
 */
#include "platform/kit/TouchInput.h"

#include <algorithm>

#include "platform/engine/App.h"

namespace tarrow {

void TouchInput::setAxis(const std::string& name, float value) { axes_[name] = std::clamp(value, -1.0f, 1.0f); }

float TouchInput::axis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

// Picks the frame that will see an event: during frame 7 it is 7, between frames 7 and 8 it is 8.
uint64_t TouchInput::eventFrame() const {
  uint64_t frame = app_.clock().frameCount();
  return app_.inFrame() ? frame : frame + 1;
}

void TouchInput::press(const std::string& button) {
  ButtonState& b = buttons_[button];
  // A repeated press while held must not renew downFrame, or buttonDown would report a second
  // press.
  if (b.held) return;
  b.held = true;
  b.downFrame = eventFrame();
}

void TouchInput::release(const std::string& button) {
  ButtonState& b = buttons_[button];
  if (!b.held) return;
  b.held = false;
  b.upFrame = eventFrame();
}

const TouchInput::ButtonState* TouchInput::find(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

bool TouchInput::button(const std::string& name) const {
  const ButtonState* b = find(name);
  return b && b->held;
}

bool TouchInput::buttonDown(const std::string& name) const {
  const ButtonState* b = find(name);
  // Stamp 0 means never pressed, so a clock still at frame 0 does not match it.
  return b && b->downFrame != 0 && b->downFrame == app_.clock().frameCount();
}

bool TouchInput::buttonUp(const std::string& name) const {
  const ButtonState* b = find(name);
  return b && b->upFrame != 0 && b->upFrame == app_.clock().frameCount();
}

}  // namespace tarrow
