/*
 * Keeps a value inside a range and announces changes; a drag first checks that the widget can
 * operate, then goes through the ordinary setter.
 */
#pragma once
// A value chosen along a range.
#include <algorithm>

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class Slider : public Selectable {
 public:
  Event<float> onValueChanged;

  float value() const { return value_; }
  void setValue(float v, bool notify = true) {
    v = std::clamp(v, min_, max_);
    // Compared after clamping: at value 1 in range 0 to 1, setting 5 raises no event.
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.invoke(value_);
  }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void setRange(float lo, float hi) {
    min_ = lo;
    max_ = std::max(lo, hi);
    // A range change can move the value without raising the event.
    value_ = std::clamp(value_, min_, max_);
  }
  /// The player's drag.
  bool drag(float v) {
    if (!canOperate()) return false;
    setValue(v);
    return true;
  }

 private:
  float value_ = 0.0f, min_ = 0.0f, max_ = 1.0f;
};

}  // namespace tarrow
