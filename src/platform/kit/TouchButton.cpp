/*
 * Drives a virtual button from pointer events and counts quick presses. pressed_ pairs each press
 * with one release, even when the button is disabled under the finger.
 */
#include "platform/kit/TouchButton.h"

#include "platform/engine/App.h"
#include "platform/kit/TouchInput.h"

namespace tarrow {

void TouchButton::pointerDown() {
  if (!canOperate() || pressed_) return;
  pressed_ = true;
  app().shared<TouchInput>().press(buttonName);
  countTap();
}

void TouchButton::pointerUp() {
  if (!pressed_) return;
  pressed_ = false;
  app().shared<TouchInput>().release(buttonName);
}

void TouchButton::OnDisable() { pointerUp(); }

void TouchButton::countTap() {
  // The first press raises count to 1 and schedules its removal after 0.3 s; a second one before
  // that makes it 2 and raises the flag.
  if (count <= 1) {
    app().log().info("dei um clik");
    ++count;
    invoke("desactiveOneTap", kOneTapSeconds, [this] { desactiveOneTap(); });
    if (count >= 2) {
      invoke("desactiveDoubleTap", kDoubleTapSeconds, [this] { desactiveDoubleTap(); });
      IsDoubleTap = true;
    }
  } else {
    invoke("desactiveDoubleTap", kDoubleTapSeconds, [this] { desactiveDoubleTap(); });
    IsDoubleTap = true;
  }
}

void TouchButton::desactiveOneTap() {
  if (count >= 1) --count;
}

void TouchButton::desactiveDoubleTap() {
  count = 0;
  IsDoubleTap = false;
}

}  // namespace tarrow
