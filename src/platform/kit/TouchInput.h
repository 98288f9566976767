#pragma once
// The device's virtual controls: named axes (the on-screen joysticks) and named buttons
// ("attack", "bandeirao", "Jump", "Dash") that on-screen widgets press and the game reads.
// A press made between frames belongs to the next frame, so even a tap that begins and ends
// before a frame runs is seen as pressed during that frame.
#include <cstdint>
#include <map>
#include <string>

namespace tarrow {

class App;

class TouchInput {
 public:
  explicit TouchInput(App& app) : app_(app) {}

  /// Clamped to [-1, 1]; an axis never set reads 0.
  void setAxis(const std::string& name, float value);
  float axis(const std::string& name) const;

  void press(const std::string& button);
  void release(const std::string& button);
  /// Held down now.
  bool button(const std::string& name) const;
  /// Went down during the current frame.
  bool buttonDown(const std::string& name) const;
  /// Came up during the current frame.
  bool buttonUp(const std::string& name) const;

 private:
  struct ButtonState {
    bool held = false;
    uint64_t downFrame = 0;
    uint64_t upFrame = 0;
  };
  uint64_t eventFrame() const;
  const ButtonState* find(const std::string& name) const;

  App& app_;
  std::map<std::string, float> axes_;
  std::map<std::string, ButtonState> buttons_;
};

}  // namespace tarrow
