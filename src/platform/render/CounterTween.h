#pragma once
// Numbers on screen (coins, gems, trophies, a level) count up or down to a new value over a
// moment instead of jumping, and swell a little as they change, so a player sees what was
// won; a step of one (a countdown) changes at once and only swells. A text is a number when it is an integer and nothing else ("1250", "-3"); any other
// text is shown as it is. Time is passed in (the App's clock), so a test steps it.
#include <string>
#include <unordered_map>

namespace tarrow::render {

class CounterTween {
 public:
  struct Shown {
    std::string text;
    float swell = 0.0f;  ///< 1 as a change begins, 0 when it has settled
  };

  /// What to show for the widget `key` whose text is `text` now.
  Shown show(const void* key, const std::string& text, double now, double seconds);
  /// Once a frame, after drawing: forgets the widgets that were not shown.
  void endFrame();

 private:
  struct Count {
    long long from = 0, to = 0;
    double began = -1.0;
    bool seen = true;
  };
  std::unordered_map<const void*, Count> counts_;
};

/// The integer a text is, when it is one and nothing else.
bool parseCounter(const std::string& text, long long& value);

}  // namespace tarrow::render
