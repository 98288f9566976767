// The on-screen control layout editor in a real window: the controls are drawn where their
// rectangles are, the editor's menu (no layout yet) as a panel, and dragging a control with
// the mouse moves it and stores the layout, as a finger does on the phone.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>

#include "app/ClientDevice.h"
#include "fixtures/TempFolder.h"
#include "fixtures/VirtualDisplay.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchInput.h"
#include "platform/render/DesktopShell.h"
#include "platform/render/WidgetPainter.h"
#include "platform/ui/Button.h"
#include "scenes/EditarHudScene.h"

namespace tarrow::app {
namespace {

namespace fs = std::filesystem;

TEST(EditorWindow, DraggingAControlWithTheMouseMovesItAndStoresTheLayout) {
  const auto& display = test::VirtualDisplay::shared();
  ASSERT_FALSE(display.name().empty()) << display.error();
  test::TempFolder folder("editor");
  const fs::path& state = folder.path;
  auto app = makeClientDevice({.device = "phone", .stateFolder = state, .time = TimeMode::Virtual, .echoLog = false});
  {
    render::DesktopShell shell(*app);
    ASSERT_EQ(shell.open({.width = 960, .height = 540}), "");
    app->scenes().load(kEditarHudSceneName);
    for (int i = 0; i < 5; ++i) shell.frame();

    GameObject* jump = app->find("Canvas/btn_jump");
    ASSERT_NE(jump, nullptr);
    auto* button = jump->getComponent<TouchButton>();
    auto before = shell.painter().drawnRect(button);
    ASSERT_TRUE(before) << "the control is drawn at its rectangle";
    EXPECT_GT(before->centre().x, 480) << "the buttons keep to the right-hand corner";
    EXPECT_GT(before->centre().y, 270);
    GameObject* reset = app->find("Canvas/Menu/btn_reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(shell.painter().drawnRect(reset->getComponent<Button>())) << "the menu without a layout is a panel";

    GLFWwindow* w = shell.window().handle();
    Vec2 at = before->centre();
    render::Window::cursorCallback(w, at.x, at.y);
    render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    shell.frame();
    for (int step = 1; step <= 10; ++step) {  // 200 pixels left and 150 up, to a free spot
      render::Window::cursorCallback(w, at.x - 20.0f * step, at.y - 15.0f * step);
      shell.frame();
    }
    render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    shell.frame();
    shell.frame();

    // Pixels at the canvas's scale of one half (960 of 1920) are two canvas units; y is up.
    EXPECT_FLOAT_EQ(app->settings().getFloat("x_btn_jump"), -220.0f - 400.0f);
    EXPECT_FLOAT_EQ(app->settings().getFloat("y_btn_jump"), 200.0f + 300.0f);
    auto after = shell.painter().drawnRect(button);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->centre().x, before->centre().x - 200.0f, 1.0f) << "drawn where it was left";
    EXPECT_NEAR(after->centre().y, before->centre().y - 150.0f, 1.0f);
    EXPECT_FALSE(app->shared<TouchInput>().button("attack")) << "dragging a control is not an attack";

    if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir) {  // for the README
      shell.captureNextFrame();
      shell.frame();
      EXPECT_EQ(render::writePng(shell.lastCapture(), fs::path(dir) / "editor.png"), "");
    }
  }
  app.reset();
}

}  // namespace
}  // namespace tarrow::app
