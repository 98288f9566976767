/*
 * Opens an App and its DesktopShell for each test, drives them frame by frame and turns the last
 * drawn frame into pixels that can be counted and compared. If the display or window fails to
 * open, SetUp() stops with a fatal failure and the test body is not run.
 */
#pragma once
// A device (an App on virtual time) in a real window on the binary's private X display, and
// helpers that read the pictures it draws.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "fixtures/VirtualDisplay.h"
#include "platform/engine/App.h"
#include "platform/render/DesktopShell.h"
#include "platform/render/SceneRenderer.h"

namespace tarrow::test {

class WindowFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 960, kHeight = 540;

  void SetUp() override {
    const auto& display = VirtualDisplay::shared();
    ASSERT_FALSE(display.name().empty()) << display.error();
    app = std::make_unique<App>(AppOptions{.device = "window"});
    shell = std::make_unique<render::DesktopShell>(*app);
    ASSERT_EQ(shell->open({.width = kWidth, .height = kHeight, .title = "Tarrow test"}), "");
  }
  void TearDown() override {
    // The shell was built on a reference to the app, so it has to go first.
    shell.reset();
    app.reset();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) shell->frame();
  }
  // The request must come before the frame it captures, so a photograph also moves the app on by
  // one frame. The reference belongs to the shell.
  const render::Picture& photograph() {
    shell->captureNextFrame();
    shell->frame();
    return shell->lastCapture();
  }

  std::unique_ptr<App> app;
  std::unique_ptr<render::DesktopShell> shell;
};

struct Rgb {
  int r, g, b;
};

// Four bytes a pixel, row after row: in a picture 960 wide, (2, 1) starts at byte 3848. The caller
// keeps x and y within the picture.
inline Rgb pixel(const render::Picture& p, int x, int y) {
  const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2]};
}

// Alpha is left out, so pixels that differ in nothing else count as one colour.
inline size_t colourCount(const render::Picture& p) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) seen.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
  return seen.size();
}

inline bool isClearColour(const Rgb& c) {
  // Adding 0.5 rounds to the nearest byte value, and 2 levels of slack absorb rounding in the
  // drawing.
  auto near = [](int v, float f) { return std::abs(v - static_cast<int>(f * 255.0f + 0.5f)) <= 2; };
  const Color clear = render::SceneRenderer::kClearColor;
  return near(c.r, clear.r) && near(c.g, clear.g) && near(c.b, clear.b);
}

}  // namespace tarrow::test
