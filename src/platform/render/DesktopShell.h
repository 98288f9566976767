#pragma once
// Puts one App (one device) in a desktop window. Each frame: window events, then the keys
// and mouse onto the touch input, the left button as a pointer to the widgets (through the
// EventSystem, screen canvases sized to the window) and the widget operations queued by the
// last frame, then
// the App's own frame, whose render phase draws the 3-D view, the widget tree and the
// nameplates (F1 shows the developer's inspector over them); then the swap. run() paces frames on the App's real-time clock at the
// display's rate until the window closes or the game quits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/input/KeyboardMouseInput.h"
#include "platform/render/Screenshot.h"
#include "platform/render/WidgetPainter.h"
#include "platform/render/Window.h"

namespace tarrow {
class App;
}

namespace tarrow::render {

class SceneRenderer;
class CharacterPoser;

struct FrameStats {
  int sceneDrawCalls = 0;      ///< draw calls of the 3-D view: sky, shapes and shadows
  int sceneShapes = 0;         ///< shapes drawn in the 3-D view
  int sceneCulled = 0;         ///< shapes left out of it: outside the view
  int sceneParticles = 0;      ///< particles drawn in the 3-D view
  int interfaceDrawCalls = 0;  ///< ImGui draw commands (panels, texts, nameplates)
  double cpuMilliseconds = 0;  ///< events, input and the App's frame, drawing submitted
  uint64_t frames = 0;         ///< frames drawn so far
};

struct RunOptions {
  std::filesystem::path screenshot;  ///< when set: a PNG of the window, then stop
  double screenshotAfterSeconds = 0;  ///< of game time since the run began
  const std::atomic<bool>* stop = nullptr;  ///< set from elsewhere (a signal) to end the run
  /// Runs after every frame of the window's App, on the same pacing: other devices of this
  /// process (a local party's bots) take their frames here.
  std::function<void()> afterFrame;
};

class DesktopShell {
 public:
  explicit DesktopShell(App& app);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  /// Opens the window and hooks drawing into the App's frame; empty on success, else why not.
  std::string open(const WindowOptions& options);
  /// One frame (see above).
  void frame();
  /// The same in two halves, for a loop that steps the App itself (a simulation stepping
  /// several devices on one clock): beginFrame(), the App's frame, endFrame().
  void beginFrame();
  void endFrame();
  /// Frames until the window is closed, the game quits or the screenshot is written; empty
  /// on success, else what went wrong.
  std::string run(const RunOptions& options = {});

  /// Keeps a picture of the next frame drawn.
  void captureNextFrame() { captureRequested_ = true; }
  const Picture& lastCapture() const { return capture_; }

  App& app() { return app_; }
  Window& window() { return window_; }
  KeyboardMouseInput& input() { return input_; }
  const FrameStats& stats() const { return stats_; }
  const WidgetPainter& painter() const { return *painter_; }
  WidgetPainter& painter() { return *painter_; }

 private:
  void render();
  static constexpr int kInspectorKey = 1;  ///< F1 lays the developer's inspector over the screens
  void deliverPointer(const Vec2& windowSize);

  static constexpr int kMousePointer = 0;  ///< the EventSystem pointer the left button is

  App& app_;
  KeyboardMouseInput input_;
  Window window_{input_};
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<CharacterPoser> poser_;
  std::unique_ptr<WidgetPainter> painter_;
  bool imgui_ = false;
  int renderHook_ = 0;
  bool captureRequested_ = false;
  bool pointerToImGui_ = false;
  Picture capture_;
  FrameStats stats_;
  std::chrono::steady_clock::time_point began_;
};

}  // namespace tarrow::render
