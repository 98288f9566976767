/*
 * Checks the touch controls from finger to stored state: buttons and the joystick write into the
 * shared TouchInput, which is then read by name. Button edges show up in the frame after the touch
 * and last for that frame, so those tests step the app before reading them. Joystick axes change
 * at once. Buttons also count their presses, and two quick ones raise a double tap that wears off
 * with time.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchInput.h"
#include "platform/kit/TouchJoystick.h"
#include "platform/ui/CanvasGroup.h"

namespace tarrow {
namespace {

class TouchKitTest : public ::testing::Test {
 protected:
  App app;
  TouchInput& touch() { return app.shared<TouchInput>(); }
  TouchButton* button(const std::string& name) {
    return app.createObject("btn_" + name)->addComponent<TouchButton>(name);
  }
};

TEST_F(TouchKitTest, PressBetweenFramesIsPressedDuringTheNextFrameOnly) {
  app.step();
  touch().press("Jump");
  touch().release("Jump");  // a tap shorter than a frame still counts
  app.step();
  EXPECT_TRUE(touch().buttonDown("Jump"));
  EXPECT_TRUE(touch().buttonUp("Jump"));
  // Down and up are both reported for the tap, yet the button is not held, since it was released
  // before the frame began.
  EXPECT_FALSE(touch().button("Jump"));
  app.step();
  EXPECT_FALSE(touch().buttonDown("Jump"));
  // A name that nothing has pressed reads as false instead of failing.
  EXPECT_FALSE(touch().buttonDown("Dash"));  // never touched
}

TEST_F(TouchKitTest, HeldButtonIsDownOnceAndHeldUntilReleased) {
  TouchButton* dash = button("Dash");
  dash->pointerDown();
  app.step();
  EXPECT_TRUE(touch().buttonDown("Dash"));
  app.runFrames(3);
  EXPECT_FALSE(touch().buttonDown("Dash"));
  EXPECT_TRUE(touch().button("Dash"));
  dash->pointerUp();
  app.step();
  EXPECT_TRUE(touch().buttonUp("Dash"));
  EXPECT_FALSE(touch().button("Dash"));
}

TEST_F(TouchKitTest, ButtonThatCannotBeOperatedIgnoresTouches) {
  TouchButton* attack = button("attack");
  attack->setInteractable(false);
  attack->pointerDown();
  EXPECT_FALSE(touch().button("attack"));
  // The button itself is usable again, so the next touch can be blocked by the canvas group alone.
  attack->setInteractable(true);
  attack->gameObject().addComponent<CanvasGroup>()->setInteractable(false);
  attack->pointerDown();
  app.step();
  EXPECT_FALSE(touch().buttonDown("attack"));
  EXPECT_EQ(attack->count, 0);
}

// Presses at the given times; IsDoubleTap checked at the given times.
struct DoubleTapCase {
  const char* name;
  std::vector<double> presses;
  std::vector<std::pair<double, bool>> checks;
};

class DoubleTapTest : public TouchKitTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTapTest, RaisedByTwoQuickPressesForOneSecond) {
  const DoubleTapCase& c = GetParam();
  TouchButton* b = button("bandeirao");
  size_t press = 0, check = 0;
  const double frame = 1.0 / 60;
  for (int f = 0; f <= 240; ++f) {
    double now = app.time();
    // Half a frame of slack puts each event on the frame nearest its time despite rounding.
    // Presses go before checks, so a check at 0.7 already sees the press made at 0.7.
    while (press < c.presses.size() && c.presses[press] <= now + frame / 2) {
      b->pointerDown();
      b->pointerUp();
      ++press;
    }
    while (check < c.checks.size() && c.checks[check].first <= now + frame / 2) {
      EXPECT_EQ(b->IsDoubleTap, c.checks[check].second) << "at " << c.checks[check].first << " s";
      ++check;
    }
    app.step();
  }
  EXPECT_EQ(b->count, 0) << "every counted press wears off";
  EXPECT_FALSE(b->IsDoubleTap);
}

// In the first case the presses at 0.5 and 0.7 are 0.2 s apart, so the flag rises at 0.7 and lasts
// until 1.7: still up at 1.65, down at 1.75. In the second, the flag raised at 0.6 ends at 1.6, as
// the third press does not extend it. Gaps of 0.4 s raise nothing, and a pair at 2.0 and 2.1 works
// anew once the first has worn off.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleTapTest,
    ::testing::Values(
        DoubleTapCase{"TwoPressesApartLessThanAThirdOfASecond", {0.5, 0.7}, {{0.6, false}, {0.7, true}, {1.65, true}, {1.75, false}}},
        DoubleTapCase{"ThreeQuickPressesEndOneSecondAfterTheSecond", {0.5, 0.6, 0.7}, {{0.6, true}, {1.55, true}, {1.65, false}, {1.8, false}}},
        DoubleTapCase{"PressesTooFarApart", {0.5, 0.9, 1.3}, {{0.9, false}, {1.3, false}, {2.0, false}}},
        DoubleTapCase{"SecondPairAfterTheFirstWoreOff", {0.5, 0.6, 2.0, 2.1}, {{0.6, true}, {1.7, false}, {2.0, false}, {2.1, true}, {3.05, true}, {3.15, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchKitTest, CountDropsOneTapAtATime) {
  TouchButton* b = button("Jump");
  b->pointerDown();
  b->pointerUp();
  EXPECT_EQ(b->count, 1);
  EXPECT_TRUE(app.log().contains("dei um clik"));
  // No frame runs in between, so the count falls through these calls and not by wearing off.
  b->desactiveOneTap();
  b->desactiveOneTap();  // never below zero
  EXPECT_EQ(b->count, 0);
}

TEST_F(TouchKitTest, JoystickSetsItsAxesFromTheFingersOffsetUpToFullTilt) {
  auto* stick = app.createObject("Joystick")->addComponent<TouchJoystick>();
  stick->range = 100;
  stick->pointerDown(Vec2(500, 300));
  // The offset is taken from where the finger went down: 50 of a range of 100 gives 0.5.
  stick->drag(Vec2(550, 300));
  EXPECT_FLOAT_EQ(touch().axis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(touch().axis("Vertical"), 0.0f);
  // The offset (300, 400) is 500 long; scaled to length 1 it keeps its direction and gives (0.6,
  // 0.8).
  stick->drag(Vec2(500 + 300, 300 + 400));  // beyond the range: clamped to length 1
  EXPECT_NEAR(touch().axis("Horizontal"), 0.6f, 1e-5f);
  EXPECT_NEAR(touch().axis("Vertical"), 0.8f, 1e-5f);
  stick->pointerUp();
  EXPECT_EQ(touch().axis("Horizontal"), 0.0f);
  stick->drag(Vec2(900, 900));  // no finger, no change
  EXPECT_EQ(stick->value(), Vec2(0.0f));
}

}  // namespace
}  // namespace tarrow
