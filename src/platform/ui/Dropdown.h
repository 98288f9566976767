#pragma once
// A choice among listed options, by index.
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class Dropdown : public Selectable {
 public:
  Event<int> onValueChanged;

  int value() const { return value_; }
  /// Selects an option (clamped to the list); listeners hear of a change unless notify is false.
  void setValue(int index, bool notify = true) {
    if (options_.empty()) index = 0;
    else index = std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    if (index == value_) return;
    value_ = index;
    if (notify) onValueChanged.invoke(value_);
  }
  const std::vector<std::string>& options() const { return options_; }
  void setOptions(std::vector<std::string> options) { options_ = std::move(options); }
  /// The player's pick.
  bool choose(int index) {
    if (!canOperate()) return false;
    setValue(index);
    return true;
  }

 private:
  int value_ = 0;
  std::vector<std::string> options_;
};

}  // namespace tarrow
