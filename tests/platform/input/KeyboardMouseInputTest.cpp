/*
 * Feeds key, mouse button and cursor events into KeyboardMouseInput and checks what reaches the
 * TouchInput record shared through the App. Events are only collected until frame() applies them
 * to that record and steps the App, so each expectation describes the state after a whole frame.
 * The same record also serves on-screen controls, and the last test checks that the two sources do
 * not overwrite each other needlessly.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/input/KeyboardMouseInput.h"
#include "platform/kit/TouchInput.h"

namespace tarrow {
namespace {

struct KeyboardMouse : ::testing::Test {
  App app;
  KeyboardMouseInput keys;
  // Must be declared after app, which owns the record this refers to.
  TouchInput& touch = app.shared<TouchInput>();

  void frame() {
    // Applied before the step, so that the frame already sees the new input.
    keys.apply(touch);
    app.step();
  }
};

struct KeyCase {
  InputKey key;
  const char* axis;
  float value;
};

TEST_F(KeyboardMouse, EveryMoveKeyTiltsItsAxisUntilReleased) {
  const KeyCase cases[] = {
      {InputKey::W, "Vertical", 1},    {InputKey::Up, "Vertical", 1},      {InputKey::S, "Vertical", -1},
      {InputKey::Down, "Vertical", -1}, {InputKey::D, "Horizontal", 1},    {InputKey::Right, "Horizontal", 1},
      {InputKey::A, "Horizontal", -1}, {InputKey::Left, "Horizontal", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axis);
    keys.keyChanged(c.key, true);
    frame();
    EXPECT_EQ(touch.axis(c.axis), c.value);
    // Released before the next case, because a key still held would add to or cancel the next one
    // on the same axis.
    keys.keyChanged(c.key, false);
    frame();
    EXPECT_EQ(touch.axis(c.axis), 0.0f);
  }
  keys.keyChanged(InputKey::W, true);
  keys.keyChanged(InputKey::D, true);
  frame();
  // Two full axes would give a length of about 1.41, so each has to be scaled to about 0.71.
  EXPECT_NEAR(std::hypot(touch.axis("Horizontal"), touch.axis("Vertical")), 1.0f, 1e-5f) << "diagonals are not faster";
  keys.keyChanged(InputKey::S, true);
  frame();
  EXPECT_EQ(touch.axis("Vertical"), 0.0f) << "opposite keys cancel";
}

TEST_F(KeyboardMouse, ButtonsGoDownOnceAndStayHeldWhileTheKeyIs) {
  const std::pair<InputKey, const char*> cases[] = {
      {InputKey::Space, "Jump"}, {InputKey::LeftShift, "Dash"}, {InputKey::RightShift, "Dash"},
      {InputKey::F, "attack"},   {InputKey::E, "bandeirao"},
  };
  for (const auto& [key, button] : cases) {
    SCOPED_TRACE(button);
    keys.keyChanged(key, true);
    frame();
    EXPECT_TRUE(touch.buttonDown(button));
    // A second frame with the key still held separates the two queries: button stays true, while
    // buttonDown is true only for the frame of the press.
    frame();
    EXPECT_TRUE(touch.button(button));
    EXPECT_FALSE(touch.buttonDown(button));
    keys.keyChanged(key, false);
    frame();
    EXPECT_TRUE(touch.buttonUp(button));
  }
}

TEST_F(KeyboardMouse, TheLeftButtonAttacksOnlyWhenItLandsOutsideTheInterface) {
  keys.setPointerOverInterface(true);
  keys.mouseButtonChanged(InputMouseButton::Left, true);
  frame();
  EXPECT_FALSE(touch.button("attack")) << "a click on a widget is the widget's";
  // The release comes before the pointer leaves the widget, so the next press is a new one, judged
  // by where the pointer is at that moment.
  keys.mouseButtonChanged(InputMouseButton::Left, false);
  keys.setPointerOverInterface(false);
  keys.mouseButtonChanged(InputMouseButton::Left, true);
  frame();
  EXPECT_TRUE(touch.buttonDown("attack"));
  keys.mouseButtonChanged(InputMouseButton::Left, false);
  frame();
  EXPECT_FALSE(touch.button("attack"));
}

TEST_F(KeyboardMouse, DraggingWithTheRightButtonTurnsTheLookAxesForOneFrame) {
  keys.cursorMoved(Vec2(100, 100));
  // Moves the cursor by 30 pixels with no button held, which also sets the position that the later
  // drag is measured from.
  keys.cursorMoved(Vec2(130, 100));
  frame();
  EXPECT_EQ(touch.axis("LookX"), 0.0f) << "moving without the button only points";
  keys.mouseButtonChanged(InputMouseButton::Right, true);
  // Measured from (130, 100), this is half the full-tilt distance across and three times it down,
  // so one axis shows the scaling and the other the clamp.
  keys.cursorMoved(Vec2(130 + KeyboardMouseInput::kLookPixelsForFullTilt / 2, 100 + KeyboardMouseInput::kLookPixelsForFullTilt * 3));
  frame();
  EXPECT_FLOAT_EQ(touch.axis("LookX"), 0.5f);
  EXPECT_FLOAT_EQ(touch.axis("LookY"), -1.0f) << "down the screen looks down, clamped at full tilt";
  frame();
  EXPECT_EQ(touch.axis("LookX"), 0.0f) << "a still mouse stops turning";
}

TEST_F(KeyboardMouse, OnlyChangesAreWrittenSoOnScreenControlsKeepTheirValues) {
  touch.setAxis("Horizontal", 0.4f);  // the on-screen joystick, dragged with the mouse
  touch.press("Jump");                // the on-screen jump button
  // No key has changed, so applying must not write zeros over the values set on screen.
  frame();
  EXPECT_EQ(touch.axis("Horizontal"), 0.4f);
  EXPECT_TRUE(touch.button("Jump"));
  keys.keyChanged(InputKey::D, true);
  keys.keyChanged(InputKey::Space, true);
  frame();
  keys.releaseAll();  // focus lost
  // Once D and Space have been pressed, the keyboard has written both controls, so letting go
  // returns them to rest and the joystick's earlier 0.4 does not come back.
  frame();
  EXPECT_EQ(touch.axis("Horizontal"), 0.0f);
  EXPECT_FALSE(touch.button("Jump"));
}

}  // namespace
}  // namespace tarrow
