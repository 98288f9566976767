/*
 * Schedules a clip's events as timers under one shared name, so a restart cancels all its pending
 * ones together.
 */
#include "platform/engine/Animator.h"

#include <algorithm>

namespace tarrow {

void Animator::startClip(const std::string& clip) {
  auto [begin, end] = clipEvents_.equal_range(clip);
  if (begin == end) return;
  std::string timer = "clip event " + clip;
  cancelInvoke(timer);
  // The floor keeps the delay finite when the speed is zero or negative.
  double speed = std::max(speed_, 1e-3f);
  for (auto it = begin; it != end; ++it) {
    const ClipEvent* event = &it->second;  // multimap entries stay put
    invoke(timer, event->at / speed, [this, event] {
      if (isActiveAndEnabled()) event->fn();
    });
  }
}

}  // namespace tarrow
