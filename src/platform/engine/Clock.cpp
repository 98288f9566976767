/*
 * Advances game time once per frame, by a fixed fraction of a second or by measured steady-clock
 * time. Waiting counts from the moment the last real frame began.
 */
#include "platform/engine/Clock.h"

#include <algorithm>
#include <thread>

namespace tarrow {

Clock::Clock(TimeMode mode, int framesPerSecond)
    : mode_(mode), fps_(std::max(1, framesPerSecond)),
      start_(std::chrono::steady_clock::now()), lastFrame_(start_) {}

void Clock::setFramesPerSecond(int fps) { fps_ = std::max(1, fps); }

double Clock::realSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Clock::beginFrame() {
  if (mode_ == TimeMode::Virtual) {
    delta_ = 1.0 / fps_;
  } else {
    auto now = std::chrono::steady_clock::now();
    // A 3-second stall adds only 0.25 seconds of game time; the rest is dropped, not caught up
    // later.
    delta_ = std::min(std::chrono::duration<double>(now - lastFrame_).count(), kMaxFrameDelta);
    lastFrame_ = now;
  }
  ++frames_;
  // Virtual time is derived from the frame count so it never accumulates rounding drift.
  time_ = mode_ == TimeMode::Virtual ? static_cast<double>(frames_) / fps_ : time_ + delta_;
  return delta_;
}

void Clock::waitForNextFrame() const {
  if (mode_ != TimeMode::Real) return;
  // Counted from the frame's start, so work shortens the sleep: at 50 frames per second, 5 ms of
  // work leaves 15 ms.
  auto due = lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(1.0 / fps_));
  std::this_thread::sleep_until(due);
}

}  // namespace tarrow
