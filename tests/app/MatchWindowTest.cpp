// A real course in the window: eight devices in one custom room on the simulation's clock,
// seven of them bots, the first one drawn in a window and moved by keys sent through the
// window's key callback.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "fixtures/VirtualDisplay.h"
#include "fixtures/WindowFixture.h"
#include "match/MatchTable.h"
#include "platform/render/SceneView.h"

namespace tarrow::testing {
namespace {

class MatchWindow : public ::testing::Test, public MatchTable {};

TEST_F(MatchWindow, TheBusiestCourseWithEightPlayersIsDrawnAndKeysMoveTheLocalPlayer) {
  const auto& display = test::VirtualDisplay::shared();
  ASSERT_FALSE(display.name().empty()) << display.error();
  App& me = addDevice("Voce");
  me.settings().setInt("skinsave", 2);  // the green skin, chosen in the menu before
  for (int i = 1; i < 8; ++i) addDevice("Bot" + std::to_string(i), true);
  render::DesktopShell shell(me);
  constexpr int kWidth = 960, kHeight = 540;
  ASSERT_EQ(shell.open({.width = kWidth, .height = kHeight}), "");
  // The simulation steps every device; the window wraps the frame of its own.
  auto frames = [&](int n) { test::steppedFrames(shell, n, [&] { sim.step(); }); };

  int entry = customIndex(me, "FallGlass");
  ASSERT_GE(entry, 0);
  ASSERT_TRUE(playCustom(entry, 8));
  Player_NetConfig* mine = playerOf(me, room(me).localActor());
  ASSERT_NE(mine, nullptr);
  for (int i = 0; i < 1000 && !shell.window().focused(); ++i) frames(1);
  frames(120);  // everyone has landed

  const render::Picture& picture = [&]() -> const render::Picture& {
    shell.captureNextFrame();
    frames(1);
    return shell.lastCapture();
  }();
  EXPECT_GT(test::colourCount(picture), 300u);
  auto items = render::collectDrawItems(me.world());
  EXPECT_EQ(shell.stats().sceneShapes + shell.stats().sceneCulled, static_cast<int>(items.size()));
  std::set<const Player_NetConfig*> playersDrawn;
  for (const auto& item : items)
    if (auto* p = item.object->getComponentInParent<Player_NetConfig>()) playersDrawn.insert(p);
  EXPECT_EQ(playersDrawn.size(), 8u) << "every player's body, the remote copies included";
  render::Mat4 vp = render::viewProjection(render::findCamera(me, items), static_cast<float>(kWidth) / kHeight);
  auto body = render::projectToWindow(vp, mine->transform().position() + Vec3(0, 0.9f, 0), Vec2(kWidth, kHeight));
  ASSERT_TRUE(body);
  ASSERT_TRUE(body->x > 4 && body->x < kWidth - 4 && body->y > 4 && body->y < kHeight - 4) << "the camera follows the player";
  for (int dy = -2; dy <= 2; dy += 2)
    for (int dx = -2; dx <= 2; dx += 2)
      EXPECT_FALSE(test::isSkyColour(test::pixel(picture, static_cast<int>(body->x) + dx, static_cast<int>(body->y) + dy)))
          << "sky where the player stands";
  // Beside the middle, clear of the emote panel's buttons drawn over the body.
  for (int dx : {-16, 16}) {
    test::Rgb c = test::pixel(picture, static_cast<int>(body->x) + dx, static_cast<int>(body->y));
    EXPECT_TRUE(c.g > c.r + 40 && c.g > c.b + 40)
        << "the player is drawn in its green skin, not the blue floor or the orange default, at offset " << dx;
  }
  if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir) {  // for the README
    EXPECT_EQ(render::writePng(picture, std::filesystem::path(dir) / "match.png"), "");
  }

  Vec3 before = mine->transform().position();
  render::Window::keyCallback(shell.window().handle(), GLFW_KEY_W, 0, GLFW_PRESS, 0);
  frames(45);
  render::Window::keyCallback(shell.window().handle(), GLFW_KEY_W, 0, GLFW_RELEASE, 0);
  Vec3 after = mine->transform().position();
  EXPECT_GT(glm::length(Vec2(after.x - before.x, after.z - before.z)), 1.5f) << "W runs the player on";
}

}  // namespace
}  // namespace tarrow::testing
