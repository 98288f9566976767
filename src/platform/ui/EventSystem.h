#pragma once
// Turns raw pointer input (touches on the device, the mouse on the desktop) into widget
// events: it finds the widget under the pointer on the shown canvases and delivers press,
// release, click and drag events to it (see PointerEvents.h). Several pointers can be down
// at once, each followed on its own (a finger on the joystick while another jumps).
//
// What can be hit: an active object with a RectTransform on a canvas, holding a shown
// Graphic that is a raycast target or a live pointer handler. Later objects in the
// hierarchy are drawn over earlier ones and are hit first; an opacity group that does not
// block raycasts lets the pointer through everything under it.
#include <map>

#include "platform/engine/Object.h"
#include "platform/ui/PointerEvents.h"

namespace tarrow {

class App;

class EventSystem {
 public:
  explicit EventSystem(App& app) : app_(app) {}

  /// Screen pixels a pressed pointer must travel before a drag begins.
  float dragThreshold = 10.0f;

  void pointerDown(int pointerId, const Vec2& position);
  void pointerMove(int pointerId, const Vec2& position);
  /// Delivers a last move to the release position first, when it differs.
  void pointerUp(int pointerId, const Vec2& position);
  bool isPointerDown(int pointerId) const { return pointers_.count(pointerId) > 0; }

  /// The topmost object that a pointer at this screen position would hit, or nullptr.
  GameObject* raycast(const Vec2& position) const;

 private:
  struct Pointer {
    PointerEventData data;
    Ref<GameObject> pressed;  // took the press (down and up handlers)
    Ref<GameObject> clickable;
    Ref<GameObject> dragged;
    Vec2 reported{0.0f};  // position of the last event delivered
  };
  /// The pointer's event now, its delta counted from the last one delivered.
  static PointerEventData deliverable(Pointer& p);

  App& app_;
  std::map<int, Pointer> pointers_;
};

}  // namespace tarrow
