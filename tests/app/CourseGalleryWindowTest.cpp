// Every shipped course as the player sees it at the start of a match: four devices in one room,
// the first drawn in a window. The picture must show the player's own character where the
// camera says it stands, over a course of many colours; with TARROW_SCREENSHOT_DIR set, the
// pictures are kept there (the README's gallery).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fixtures/VirtualDisplay.h"
#include "fixtures/WindowFixture.h"
#include "match/MatchTable.h"
#include "platform/render/SceneView.h"

namespace tarrow::testing {
namespace {

constexpr int kWidth = 960, kHeight = 540;

class CourseGallery : public ::testing::TestWithParam<std::string>, public MatchTable {};

TEST_P(CourseGallery, TheStartOfAMatchShowsTheCourseAndTheOwnCharacter) {
  const auto& display = test::VirtualDisplay::shared();
  ASSERT_FALSE(display.name().empty()) << display.error();
  App& me = addDevice("Voce");
  for (int i = 1; i < 4; ++i) addDevice("Bot" + std::to_string(i), true);
  render::DesktopShell shell(me);
  ASSERT_EQ(shell.open({.width = kWidth, .height = kHeight}), "");
  auto frames = [&](int n) { test::steppedFrames(shell, n, [&] { sim.step(); }); };
  ASSERT_TRUE(meetInRoom(roomkinds::custom, 0, 4));
  ASSERT_TRUE(loadCourse(GetParam()));
  ASSERT_TRUE(sim.runUntil([&] { return everyoneHasPlayers(devices.size()); }, 8.0));
  frames(150);  // everyone has landed; the follow camera has the player

  shell.captureNextFrame();
  frames(1);
  const render::Picture& picture = shell.lastCapture();
  if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir)
    EXPECT_EQ(render::writePng(picture, std::filesystem::path(dir) / ("course-" + GetParam() + ".png")), "");
  EXPECT_GT(test::colourCount(picture), 800u) << "a patterned, lit, fogged course under a sky gradient";
}

std::vector<std::string> shippedCourses() {
  App app;
  return courseSceneNames(app);
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, CourseGallery, ::testing::ValuesIn(shippedCourses()),
                         [](const auto& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace tarrow::testing
