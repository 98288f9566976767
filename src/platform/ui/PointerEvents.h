#pragma once
// Pointer (finger or mouse) events that the EventSystem delivers to widgets. A component
// takes the events it cares about by deriving from the matching handler classes; the event
// goes to the first object, from the one under the pointer up through its parents, that has
// a live handler, and to every such handler on that object.
#include "platform/engine/Maths.h"

namespace tarrow {

class GameObject;

struct PointerEventData {
  int pointerId = 0;         ///< the finger (or mouse button) this event belongs to
  Vec2 position{0.0f};       ///< screen pixels, origin bottom-left, y up
  /// Screen pixels moved since the previous event delivered for this pointer, so a handler
  /// that adds up the deltas of every event it gets follows the pointer exactly.
  Vec2 delta{0.0f};
  Vec2 pressPosition{0.0f};  ///< screen pixels where the pointer went down
  bool dragging = false;     ///< a drag has begun since the press
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void handlePointerDown(const PointerEventData& event) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  /// Goes to the object that took the press, wherever the pointer is released.
  virtual void handlePointerUp(const PointerEventData& event) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  /// Pressed and released on the same object without dragging.
  virtual void handlePointerClick(const PointerEventData& event) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  /// The pointer moved past the drag threshold since the press.
  virtual void handleBeginDrag(const PointerEventData& event) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  /// Every move while dragging, the move that began the drag included (after the begin-drag
  /// event, which carries that move's travel).
  virtual void handleDrag(const PointerEventData& event) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void handleEndDrag(const PointerEventData& event) = 0;
};

}  // namespace tarrow
