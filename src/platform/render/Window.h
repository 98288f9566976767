#pragma once
// The desktop window: a GLFW window with an OpenGL 3.3 core context, whose keyboard, mouse,
// focus and close events feed a KeyboardMouseInput. open() reports why it failed (no display)
// instead of stopping the program.
#include <functional>
#include <string>

#include "platform/engine/Maths.h"
#include "platform/input/KeyboardMouseInput.h"

struct GLFWwindow;

namespace tarrow::render {

struct WindowOptions {
  int width = 1280;   ///< pixels
  int height = 720;
  bool fullscreen = false;  ///< on the primary monitor at its current mode
  bool visible = true;
  std::string title = "Tarrow";
};

class Window {
 public:
  explicit Window(KeyboardMouseInput& input) : input_(input) {}
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Creates the window and makes its context current; empty on success, else the reason.
  std::string open(const WindowOptions& options);
  bool isOpen() const { return window_ != nullptr; }
  GLFWwindow* handle() const { return window_; }

  void pollEvents();
  void swapBuffers();
  bool closeRequested() const;
  void requestClose();
  Vec2 windowSize() const;  ///< in screen coordinates (what ImGui and the cursor use)
  void framebufferSize(int& width, int& height) const;
  /// The monitor's refresh rate in frames per second (60 when it is not known).
  int refreshRate() const;

  /// Whether the last focus event handled gave the window the keyboard.
  bool focused() const { return focused_; }
  /// Called when the window gains or loses focus.
  std::function<void(bool)> onFocus;
  /// Called when a function key is pressed: 1 for F1 … 12 for F12.
  std::function<void(int)> onFunctionKey;

  // GLFW's callbacks, public so a test can deliver events through the very path GLFW uses.
  static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
  static void cursorCallback(GLFWwindow* window, double x, double y);
  static void focusCallback(GLFWwindow* window, int focused);

 private:
  KeyboardMouseInput& input_;
  GLFWwindow* window_ = nullptr;
  bool focused_ = false;
};

}  // namespace tarrow::render
