#pragma once
// Base of every drawn widget: its colour and whether it catches touches.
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
  /// Drawn on screen: enabled, on an active object.
  bool shown() const { return isActiveAndEnabled(); }

 private:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
};

}  // namespace tarrow
