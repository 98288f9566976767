#pragma once
// One clock per App. Virtual time advances by exactly one frame per step (tests and
// simulations); real time follows the steady wall clock (programs).
#include <chrono>
#include <cstdint>

namespace tarrow {

enum class TimeMode { Virtual, Real };

class Clock {
 public:
  static constexpr double kFixedStep = 0.02;  ///< seconds per physics step
  static constexpr double kMaxFrameDelta = 0.25;  ///< seconds: a stalled real frame is clamped

  explicit Clock(TimeMode mode = TimeMode::Virtual, int framesPerSecond = 60);

  TimeMode mode() const { return mode_; }
  /// Begins a frame: advances time and returns this frame's delta in seconds.
  double beginFrame();
  /// Real time only: sleeps so frames do not run faster than the target rate.
  void waitForNextFrame() const;

  double time() const { return time_; }              ///< game seconds since start
  double deltaTime() const { return delta_; }        ///< seconds of the current frame
  double fixedDeltaTime() const { return kFixedStep; }
  uint64_t frameCount() const { return frames_; }
  const double* timePointer() const { return &time_; }
  const uint64_t* framePointer() const { return &frames_; }

  /// Frames per second of virtual time, and the real-time frame cap (0 = uncapped).
  int framesPerSecond() const { return fps_; }
  void setFramesPerSecond(int fps);
  /// Seconds of real time since the clock was made (used for bounded waits, never for rules).
  double realSeconds() const;

 private:
  TimeMode mode_;
  int fps_;
  double time_ = 0.0;
  double delta_ = 0.0;
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastFrame_;
};

}  // namespace tarrow
