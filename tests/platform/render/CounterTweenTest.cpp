// Numbers on screen count to a new value over the style's time instead of jumping.
#include <gtest/gtest.h>

#include "platform/render/CounterTween.h"

namespace tarrow::render {
namespace {

constexpr double kSeconds = 0.6;

TEST(CounterTween, ACoinBalanceCountsUpToItsNewValueAndSettles) {
  CounterTween tween;
  int coins = 0;  // only its address is the key
  EXPECT_EQ(tween.show(&coins, "100", 0.0, kSeconds).text, "100") << "a number seen first is shown as it is";
  auto began = tween.show(&coins, "1100", 1.0, kSeconds);
  EXPECT_EQ(began.text, "100") << "the change starts from what was on screen";
  EXPECT_FLOAT_EQ(began.swell, 1.0f);
  long long previous = 100;
  for (double t = 1.1; t < 1.0 + kSeconds; t += 0.1) {
    auto shown = tween.show(&coins, "1100", t, kSeconds);
    long long now = std::stoll(shown.text);
    EXPECT_GT(now, previous) << "at " << t << " s it keeps counting up";
    EXPECT_LT(now, 1100);
    EXPECT_GT(shown.swell, 0.0f);
    previous = now;
  }
  auto settled = tween.show(&coins, "1100", 1.0 + kSeconds, kSeconds);
  EXPECT_EQ(settled.text, "1100");
  EXPECT_EQ(settled.swell, 0.0f);
}

TEST(CounterTween, AChangeMidCountCarriesOnFromWhereTheNumberStands) {
  CounterTween tween;
  int gems = 0;
  tween.show(&gems, "0", 0.0, kSeconds);
  tween.show(&gems, "1000", 1.0, kSeconds);
  long long midway = std::stoll(tween.show(&gems, "1000", 1.3, kSeconds).text);
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 1000);
  // A purchase while it counts: down from the midway figure, never back up to 1000 first.
  EXPECT_EQ(std::stoll(tween.show(&gems, "200", 1.3, kSeconds).text), midway);
  EXPECT_LT(std::stoll(tween.show(&gems, "200", 1.5, kSeconds).text), midway);
  EXPECT_EQ(tween.show(&gems, "200", 1.3 + kSeconds, kSeconds).text, "200");
}

TEST(CounterTween, StepsOfOneAndTextsThatAreNotNumbersChangeAtOnce) {
  CounterTween tween;
  int countdown = 0, label = 0;
  tween.show(&countdown, "3", 0.0, kSeconds);
  auto two = tween.show(&countdown, "2", 1.0, kSeconds);
  EXPECT_EQ(two.text, "2") << "a countdown's second is never late";
  EXPECT_GT(two.swell, 0.0f) << "but it still swells";
  for (const char* text : {"0/100", "Version:1.0", "180s", "", "12abc", "--3"}) {
    EXPECT_EQ(tween.show(&label, text, 0.0, kSeconds).text, text);
    EXPECT_EQ(tween.show(&label, text, 0.1, kSeconds).swell, 0.0f) << text;
  }
}

TEST(CounterTween, AWidgetNotShownForAFrameStartsAfresh) {
  CounterTween tween;
  int trophies = 0;
  tween.show(&trophies, "10", 0.0, kSeconds);
  tween.endFrame();
  tween.endFrame();  // a frame without it: forgotten (a new widget may reuse the address)
  EXPECT_EQ(tween.show(&trophies, "500", 1.0, kSeconds).text, "500");
}

}  // namespace
}  // namespace tarrow::render
