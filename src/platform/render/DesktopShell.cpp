/*
 * Ties the window, its input, ImGui and the scene renderer to an App and runs the frame loop. Each
 * frame first polls and delivers input, then steps the App, whose Render hook draws the scene and
 * the interface over it, and finally swaps the buffers. open must succeed before frames run, since
 * it creates the painter, renderer and hook they use. Pointer state and a requested capture carry
 * over between these stages.
 */
#include "platform/render/DesktopShell.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>

#include "platform/engine/App.h"
#include "platform/kit/TouchInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/render/CharacterFigure.h"
#include "platform/render/GlHeaders.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/WidgetPainter.h"

namespace tarrow::render {

DesktopShell::DesktopShell(App& app) : app_(app) {}

// The hook goes first so the App cannot call into a dying shell, which also means the App must
// outlive it. The scene renderer is released while the window member still exists, and the ImGui
// backends shut down before their context.
DesktopShell::~DesktopShell() {
  if (renderHook_) app_.removeHook(renderHook_);
  scene_.reset();
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
  }
}

std::string DesktopShell::open(const WindowOptions& options) {
  if (std::string error = window_.open(options); !error.empty()) return error;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // panel places come from the layout, not from a file
  painter_ = std::make_unique<WidgetPainter>();
  // The look (faces, palette, art) is content: a broken style file stops the window opening.
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // Loading must precede the atlas build, as it is handed the atlas to fill. On failure imgui_ is
  // still false, so the context is destroyed here and the destructor leaves ImGui alone.
  if (std::string error = painter_->load(app_.assetsDir(), atlas); !error.empty()) {
    painter_.reset();
    ImGui::DestroyContext();
    return error;
  }
  for (const std::string& fault : painter_->artFaults()) app_.log().warningf("art not used: {}", fault);
  atlas.Build();
  painter_->atlasBuilt(atlas);
  ImGui::StyleColorsDark();
  // Installed after the window's own callbacks, ImGui calls them on after itself.
  ImGui_ImplGlfw_InitForOpenGL(window_.handle(), true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  imgui_ = true;
  scene_ = std::make_unique<SceneRenderer>();
  poser_ = std::make_unique<CharacterPoser>();
  window_.onFocus = [this](bool focused) { app_.setFocus(focused); };
  window_.onFunctionKey = [this](int number) {
    if (number == kInspectorKey) painter_->toggleInspector();
  };
  renderHook_ = app_.addHook(FramePhase::Render, [this] { render(); });
  app_.log().infof("window open: {}x{}, {}", options.width, options.height,
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return {};
}

void DesktopShell::frame() {
  beginFrame();
  app_.step();
  endFrame();
}

void DesktopShell::beginFrame() {
  began_ = std::chrono::steady_clock::now();
  window_.pollEvents();
  // Keys typed into a text field belong to the field.
  if (imgui_ && ImGui::GetIO().WantTextInput) input_.releaseAll();
  input_.apply(app_.shared<TouchInput>());
  Vec2 size = window_.windowSize();
  // Canvases cover the window (a nested one lies in its outer one), so layouts follow its size.
  for (Canvas* canvas : app_.findObjectsOfType<Canvas>()) {
    const GameObject* parent = canvas->gameObject().transform().parent();
    if (!parent || !parent->getComponentInParent<Canvas>()) canvas->setPixelSize(size);
  }
  // Canvas sizes are set above first, so presses meet the layout of the current window size.
  deliverPointer(size);
  painter_->runQueued();
}

void DesktopShell::endFrame() {
  // Taken before the swap, so time spent waiting for the display is not counted.
  stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_).count();
  window_.swapBuffers();
}

void DesktopShell::render() {
  int width = 0, height = 0;
  window_.framebufferSize(width, height);
  // Returning here also avoids dividing by a zero height below.
  if (width <= 0 || height <= 0) return;  // minimised
  // Window units can differ from framebuffer pixels on dense displays: the scene is drawn in
  // pixels, while widgets and the pointer use window units.
  Vec2 windowSize = window_.windowSize();
  auto items = collectDrawItems(app_.world(), poser_.get(), app_.time());
  CameraPose camera = findCamera(app_, items);
  Mat4 view = viewProjection(camera, static_cast<float>(width) / static_cast<float>(height));
  FrameLook look{.viewProjection = view,
                 .eye = camera.position,
                 .sun = findSun(app_),
                 .sky = findSky(app_, camera.background),
                 .seconds = static_cast<float>(app_.time())};
  SceneRenderer::Counts drawn =
      scene_->draw(items, contactShadows(app_, items), collectParticles(app_.world()), look, width, height);
  stats_.sceneDrawCalls = drawn.calls;
  stats_.sceneShapes = drawn.shapes;
  stats_.sceneCulled = drawn.culled;
  stats_.sceneParticles = drawn.particles;

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  painter_->paint(app_, view, windowSize, camera.position);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  // Drawn after the scene, so the interface lies on top of it.
  ImGui_ImplOpenGL3_RenderDrawData(data);
  int commands = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) commands += data->CmdLists[i]->CmdBuffer.Size;
  stats_.interfaceDrawCalls = commands;
  Vec2 cursor = input_.cursor();
  // Computed after this frame's input was applied, so it takes effect from the next one. The
  // cursor's y is flipped for the widgets: 100 in a window 720 high becomes 620.
  input_.setPointerOverInterface(ImGui::GetIO().WantCaptureMouse ||
                                 app_.shared<EventSystem>().raycast(Vec2(cursor.x, windowSize.y - cursor.y)));
  ++stats_.frames;
  if (captureRequested_) {
    // The back buffer holds the finished picture only between the interface drawing and the swap
    // in endFrame; after the swap its contents are undefined.
    capture_ = readBackBuffer(width, height);
    captureRequested_ = false;
  }
}

void DesktopShell::deliverPointer(const Vec2& windowSize) {
  auto& events = app_.shared<EventSystem>();
  for (const PointerInput& p : input_.takePointerEvents()) {
    // A press on an ImGui panel belongs to ImGui, and so does the rest of that press.
    if (p.kind == PointerInput::Kind::Down) pointerToImGui_ = imgui_ && ImGui::GetIO().WantCaptureMouse;
    if (pointerToImGui_) continue;
    Vec2 at(p.position.x, windowSize.y - p.position.y);  // the widgets' screen has y up
    if (p.kind == PointerInput::Kind::Down) events.pointerDown(kMousePointer, at);
    else if (p.kind == PointerInput::Kind::Move) events.pointerMove(kMousePointer, at);
    else if (events.isPointerDown(kMousePointer)) events.pointerUp(kMousePointer, at);
  }
}

// Returns an empty text after a normal end, otherwise an error or the result of writing the
// screenshot, which also ends the loop.
std::string DesktopShell::run(const RunOptions& options) {
  if (!window_.isOpen()) return "no window";
  app_.setTargetFrameRate(window_.refreshRate());
  double start = app_.time();
  bool shotDue = !options.screenshot.empty();
  while (!window_.closeRequested() && !app_.quitRequested() && !(options.stop && *options.stop)) {
    // Decided before the frame, so the request is already set when render runs inside it. The
    // delay counts from the App's time at entry, not from zero.
    bool shootNow = shotDue && app_.time() - start >= options.screenshotAfterSeconds;
    if (shootNow) captureNextFrame();
    frame();
    if (options.afterFrame) options.afterFrame();
    if (shootNow) return writePng(capture_, options.screenshot);
    app_.clock().waitForNextFrame();
  }
  return {};
}

}  // namespace tarrow::render
