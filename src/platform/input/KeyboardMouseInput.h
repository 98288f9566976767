#pragma once
// The desktop stand-in for the touch screen: keys and the mouse drive the same virtual axes
// and buttons of TouchInput that the on-screen controls drive on a phone. WASD or the arrows
// give the move axes, Space "Jump", Shift "Dash", F or the left button "attack", E
// "bandeirao"; moving the mouse with the right button held turns the camera.
//
// Only changes are written: an axis or button the keyboard did not touch since the last frame
// is left to whatever else drives it (an on-screen joystick clicked with the mouse).
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Maths.h"

namespace tarrow {

class TouchInput;

enum class InputKey { W, A, S, D, Up, Down, Left, Right, Space, LeftShift, RightShift, F, E, Count };
enum class InputMouseButton { Left, Right, Count };

/// The left button as a pointer for the widgets (a finger on the phone), in window pixels
/// with the origin at the top-left corner.
struct PointerInput {
  enum class Kind { Down, Move, Up } kind;
  Vec2 position;
};

class KeyboardMouseInput {
 public:
  /// Cursor travel in one frame, in pixels, that tilts a look axis fully. The camera turns by
  /// the axis times its own speeds, which the game takes from the stored sensitivity.
  static constexpr float kLookPixelsForFullTilt = 12.0f;

  void keyChanged(InputKey key, bool down);
  void mouseButtonChanged(InputMouseButton button, bool down);
  /// The cursor's position in window pixels.
  void cursorMoved(const Vec2& position);
  /// While the pointer is over a widget its clicks belong to the interface, not to "attack".
  void setPointerOverInterface(bool over) { overInterface_ = over; }
  /// Focus lost: everything counts as released.
  void releaseAll();

  /// Once before each frame: writes what changed into the touch input.
  void apply(TouchInput& touch);

  bool keyDown(InputKey key) const { return keys_[static_cast<size_t>(key)]; }
  Vec2 cursor() const { return cursor_; }
  /// The pointer events since the last call, in order.
  std::vector<PointerInput> takePointerEvents() { return std::exchange(pointerEvents_, {}); }

 private:
  float moveAxis(InputKey plusA, InputKey plusB, InputKey minusA, InputKey minusB) const;
  void writeAxis(TouchInput& touch, const std::string& name, float value);
  void writeButton(TouchInput& touch, const std::string& name, bool held);

  std::array<bool, static_cast<size_t>(InputKey::Count)> keys_{};
  std::array<bool, static_cast<size_t>(InputMouseButton::Count)> mouse_{};
  bool overInterface_ = false;
  bool attackByMouse_ = false;  // the left press began outside the interface
  bool hasCursor_ = false;
  Vec2 cursor_{0.0f};
  Vec2 lookTravel_{0.0f};  // pixels moved with the right button held since the last frame
  std::vector<PointerInput> pointerEvents_;
  std::map<std::string, float> axesWritten_;
  std::map<std::string, bool> buttonsWritten_;
};

}  // namespace tarrow
