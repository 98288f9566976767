#pragma once
// Base of every drawn widget: its colour and whether it catches touches. Widgets are drawn
// canvas by sorting order, root by root in creation order, each object before its children
// and children in sibling order, so a later one lies on top.
#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace tarrow {

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  /// Whether touches that land on it stop here.
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool v) { raycastTarget_ = v; }
  /// A panel over the screens: while shown (and catching touches) it stops every widget drawn
  /// before it whose rectangle meets its own, everything but its own children. Without a
  /// rectangle (on it or above it) either one stands for the whole screen.
  bool blocksTouches() const { return blocksTouches_; }
  void setBlocksTouches(bool v) { blocksTouches_ = v; }
  /// Drawn on screen: enabled, on an active object.
  bool shown() const { return isActiveAndEnabled(); }

 private:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
  bool blocksTouches_ = false;
};

}  // namespace tarrow
