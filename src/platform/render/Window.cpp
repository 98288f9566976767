/*
 * Opens a GLFW window with an OpenGL 3.3 core context and turns its events into calls on the
 * window's input state and its optional hooks. GLFW hands its callbacks a bare handle, so open()
 * stores the Window in it and the static callbacks look it up again. They run while pollEvents()
 * processes events. Windows share a count that starts GLFW with the first and ends it with the
 * last. Until open() has succeeded, the handle is null and most methods do nothing or report zero.
 */
#include "platform/render/Window.h"

#include "platform/render/GlHeaders.h"

namespace tarrow::render {

namespace {

// GLFW itself is one per process: it is initialised while at least one window is open, and
// its error callback has no user pointer, so the last error is kept here for open() to report.
int openWindows = 0;
std::string lastError;

// GLFW's text need not outlive this call, so it is copied.
void recordError(int code, const char* text) { lastError = text ? text : "unknown GLFW error"; }

// Keys not listed here map to Count, which is still passed on to the input state.
InputKey keyOf(int key) {
  switch (key) {
    case GLFW_KEY_W: return InputKey::W;
    case GLFW_KEY_A: return InputKey::A;
    case GLFW_KEY_S: return InputKey::S;
    case GLFW_KEY_D: return InputKey::D;
    case GLFW_KEY_UP: return InputKey::Up;
    case GLFW_KEY_DOWN: return InputKey::Down;
    case GLFW_KEY_LEFT: return InputKey::Left;
    case GLFW_KEY_RIGHT: return InputKey::Right;
    case GLFW_KEY_SPACE: return InputKey::Space;
    case GLFW_KEY_LEFT_SHIFT: return InputKey::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT: return InputKey::RightShift;
    case GLFW_KEY_F: return InputKey::F;
    case GLFW_KEY_E: return InputKey::E;
    default: return InputKey::Count;
  }
}

Window* owner(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }

}  // namespace

Window::~Window() {
  if (!window_) return;
  glfwDestroyWindow(window_);
  if (--openWindows == 0) glfwTerminate();
}

std::string Window::open(const WindowOptions& options) {
  glfwSetErrorCallback(recordError);
  // The callback is set before glfwInit, which GLFW permits, so a failed start also leaves its
  // reason in lastError.
  if (openWindows == 0 && !glfwInit()) return "cannot start the window system: " + lastError;
  // Counted before the window exists; the failure path below takes it back.
  ++openWindows;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  GLFWmonitor* monitor = options.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
  int width = options.width, height = options.height;
  if (monitor)
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      // Fullscreen takes the desktop's current mode over the requested size: asking for 1280x720
      // on a 1920x1080 desktop opens 1920x1080.
      width = mode->width;
      height = mode->height;
    }
  window_ = glfwCreateWindow(width, height, options.title.c_str(), monitor, nullptr);
  if (!window_) {
    if (--openWindows == 0) glfwTerminate();
    return "cannot open a " + std::to_string(width) + "x" + std::to_string(height) + " window: " + lastError;
  }
  // GLFW keeps this raw address, so the object must not move while the window is open.
  glfwSetWindowUserPointer(window_, this);
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(0);  // frames are paced by the engine's clock
  glfwSetKeyCallback(window_, keyCallback);
  glfwSetMouseButtonCallback(window_, mouseButtonCallback);
  glfwSetCursorPosCallback(window_, cursorCallback);
  glfwSetWindowFocusCallback(window_, focusCallback);
  return {};
}

void Window::keyCallback(GLFWwindow* window, int key, int, int action, int) {
  // A held key thus counts as one press and one release.
  if (action == GLFW_REPEAT) return;
  Window* w = owner(window);
  if (!w) return;
  // GLFW numbers F1 to F12 consecutively, so F3 gives 2 + 1 = 3. Their releases end here too and
  // never reach the input state.
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) {
    if (action == GLFW_PRESS && w->onFunctionKey) w->onFunctionKey(key - GLFW_KEY_F1 + 1);
    return;
  }
  w->input_.keyChanged(keyOf(key), action == GLFW_PRESS);
}

void Window::mouseButtonCallback(GLFWwindow* window, int button, int action, int) {
  InputMouseButton which = button == GLFW_MOUSE_BUTTON_LEFT    ? InputMouseButton::Left
                           : button == GLFW_MOUSE_BUTTON_RIGHT ? InputMouseButton::Right
                                                               : InputMouseButton::Count;
  if (Window* w = owner(window)) w->input_.mouseButtonChanged(which, action == GLFW_PRESS);
}

void Window::cursorCallback(GLFWwindow* window, double x, double y) {
  if (Window* w = owner(window)) w->input_.cursorMoved(Vec2(static_cast<float>(x), static_cast<float>(y)));
}

void Window::focusCallback(GLFWwindow* window, int focused) {
  Window* w = owner(window);
  if (!w) return;
  w->focused_ = focused != 0;
  // Comes before onFocus, so the hook runs after the release.
  if (!focused) w->input_.releaseAll();
  if (w->onFocus) w->onFocus(focused != 0);
}

void Window::pollEvents() { glfwPollEvents(); }

void Window::swapBuffers() {
  if (window_) glfwSwapBuffers(window_);
}

bool Window::closeRequested() const { return window_ && glfwWindowShouldClose(window_); }

void Window::requestClose() {
  if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

// In screen coordinates, the units of cursor positions; framebufferSize() gives pixels, which can
// differ on high-density displays.
Vec2 Window::windowSize() const {
  int w = 0, h = 0;
  if (window_) glfwGetWindowSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void Window::framebufferSize(int& width, int& height) const {
  width = height = 0;
  if (window_) glfwGetFramebufferSize(window_, &width, &height);
}

int Window::refreshRate() const {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  // Falls back to 60 when there is no monitor or mode, or the rate is unknown (0).
  return mode && mode->refreshRate > 0 ? mode->refreshRate : 60;
}

}  // namespace tarrow::render
