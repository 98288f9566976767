// The course scenes' buttons, pressed as a person's click presses them: every shipped course
// offers the buttons its controllers need, and on a shipped course with two devices each
// button does what the scene controller or the player's controller does.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MatchGame.h"
#include "platform/engine/SceneFile.h"
#include "platform/kit/FollowCamera.h"
#include "platform/ui/Button.h"
#include "scenes/CourseButtons.h"
#include "ui/CnCCEvents.h"

namespace tarrow::testing {
namespace {

// Course names come from one probe App, but each course is built in a fresh App, so objects left
// by one course can never satisfy the button lookup of the next. Comparing the returned strings
// with an empty vector, instead of checking a size, makes a failure print them beside the course
// name.
TEST(CourseButtonsTest, EveryShippedCourseHasTheButtonsItsControllersNeed) {
  App probe;
  std::vector<std::string> courses = courseSceneNames(probe);
  // Without this floor the loop would pass without checking anything if the scene list came back
  // empty.
  ASSERT_GE(courses.size(), 8u);
  for (const std::string& course : courses) {
    App app;
    registerCourseScenes(app);
    SceneFileResult built = loadSceneFile(app, coursesDir(app) / (course + ".json"));
    ASSERT_TRUE(built) << built.error;
    EXPECT_EQ(wireCourseButtons(app, built.objects), std::vector<std::string>{}) << course;
  }
}

// A component, so that it can be subscribed from one callback and found again from another: the
// two lambdas of a row share no state except the App they are given.
struct Notices : Component {
  std::vector<std::string> heard;
  void add(const std::string& text) { heard.push_back(text); }
};

/// One press on Ana's device and what it must lead to; Bia races on.
struct ButtonCase {
  const char* name;
  const char* path;              ///< the button under the scene's "Canvas"
  bool started;                  ///< pressed after the countdown
  // May be null when the press needs no preparation; the test body checks before calling it.
  std::function<void(App&)> before;  ///< shows what the press needs
  // Called without a null check, so each row must supply it.
  std::function<void(MatchGame&, App& ana, App& bia)> after;
};
// GoogleTest finds this overload by argument type and prints the row's name; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class CourseButtonsMatch : public ::testing::TestWithParam<ButtonCase>, public MatchGame {
 public:
  // Null covers both a missing object and an object without a Button, so callers must test the
  // result before pressing.
  static Button* button(App& app, const std::string& path) {
    GameObject* o = app.find(std::string("Canvas/") + path);
    return o ? o->getComponent<Button>() : nullptr;
  }
  /// The scenes the device goes through until it reaches the lobby.
  std::vector<std::string> scenesToLobby(App& app) {
    // Records changes, not polls: seeing "loading", "loading", "__Loby" gives two entries. If the
    // lobby is not reached within 10 s, the scenes seen so far are returned and the caller's
    // comparison fails.
    std::vector<std::string> seen;
    sim.runUntil([&] {
      std::string now = app.scenes().activeName();
      if (seen.empty() || seen.back() != now) seen.push_back(now);
      return now == "__Loby";
    }, 10.0);
    return seen;
  }
};

const char* kCourse = "JungleTraining";
const std::vector<std::string> kToLobby = {"loading", "__Loby"};

// The first poll may still find the course active or may already find "loading", depending on when
// the switch happens. Dropping one leading course entry makes {"JungleTraining", "loading",
// "__Loby"} and {"loading", "__Loby"} compare equal, while a later return to the course would
// still show up.
std::vector<std::string> tail(std::vector<std::string> seen) {
  if (!seen.empty() && seen.front() == kCourse) seen.erase(seen.begin());
  return seen;
}

TEST_P(CourseButtonsMatch, PressDoesWhatTheButtonOffers) {
  const ButtonCase& c = GetParam();
  App& ana = addPlayer("Ana");
  App& bia = addPlayer("Bia");
  if (c.started) {
    ASSERT_TRUE(startMatch(roomkinds::custom, kCourse));
  } else {
    // startMatch would run past the countdown, so the early case performs just its first two
    // steps, meeting in the room and loading the course. The next assertion confirms that the
    // countdown is still pending.
    ASSERT_TRUE(meetInRoom(roomkinds::custom, customIndex(ana, kCourse)) && loadCourse(kCourse));
    ASSERT_FALSE(mode(ana).Start);
  }
  // Runs before the button lookup, because a row may first have to activate the panel or button
  // that is about to be pressed.
  if (c.before) c.before(ana);
  Button* b = button(ana, c.path);
  ASSERT_TRUE(b) << c.path;
  ASSERT_TRUE(b->click()) << c.path << " cannot be operated";
  c.after(*this, ana, bia);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, CourseButtonsMatch,
    ::testing::Values(
        ButtonCase{"LeaveBeforeTheStartIsRefused", "btn_voltar", false,
                   [](App& ana) {
                     // The listener sits on the GameController object so that the check after the
                     // press can fetch it again with getComponent.
                     auto* log = ana.findWithTag("GameController")->addComponent<Notices>();
                     MatchGame::sceneOf(ana)->eventCncc->infomananger.subscribe(log, &Notices::add);
                   },
                   [](MatchGame& g, App& ana, App&) {
                     auto* log = ana.findWithTag("GameController")->getComponent<Notices>();
                     EXPECT_EQ(log->heard, std::vector<std::string>{Scene_NetConfig::kWaitToLeave});
                     // A leave that had wrongly begun would need time to change the scene; one
                     // second lets it show.
                     g.sim.runFor(1.0);
                     EXPECT_EQ(ana.scenes().activeName(), kCourse) << "still in the match";
                   }},
        ButtonCase{"QuitAfterTheStartLeavesWithTheQuitMark", "btn_sair", true, nullptr,
                   [](MatchGame& g, App& ana, App&) {
                     EXPECT_EQ(ana.settings().getString("quit"), "1");
                     // The cast back to the fixture is valid because the test body passes *this as
                     // the MatchGame reference.
                     EXPECT_EQ(tail(static_cast<CourseButtonsMatch&>(g).scenesToLobby(ana)), kToLobby);
                   }},
        ButtonCase{"BackToTheLobbyAfterTheStartLeavesWithoutIt", "btn_voltar", true,
                   [](App& ana) { ana.settings().setString("quit", "1"); },
                   [](MatchGame& g, App& ana, App&) {
                     // The key was set just before the press, so its absence proves that this
                     // button removes it, not merely that nothing wrote it.
                     EXPECT_FALSE(ana.settings().hasKey("quit"));
                     EXPECT_EQ(tail(static_cast<CourseButtonsMatch&>(g).scenesToLobby(ana)), kToLobby);
                   }},
        ButtonCase{"WinPanelButtonHidesTheResultAndLeaves", "Canvas_Win/btn_continuar", true,
                   [](App& ana) { MatchGame::sceneOf(ana)->Canvas_Win->setActive(true); },
                   [](MatchGame& g, App& ana, App&) {
                     EXPECT_FALSE(MatchGame::shown(MatchGame::sceneOf(ana)->Canvas_Win));
                     // Must be read before scenesToLobby runs the clock on: once the course scene
                     // is left, Ana's player is no longer there to ask.
                     EXPECT_TRUE(MatchGame::own(ana)->saiu);
                     EXPECT_EQ(tail(static_cast<CourseButtonsMatch&>(g).scenesToLobby(ana)), kToLobby);
                   }},
        ButtonCase{"SpectateFollowsAnotherRacer", "btn_proximoJogador", true,
                   [](App& ana) {
                     MatchGame::own(ana)->net.alive = false;  // out of the race, watching
                     MatchGame::sceneOf(ana)->btn_proximoJogador->setActive(true);
                   },
                   [](MatchGame&, App& ana, App& bia) {
                     // Each press picks among the players at random; a dead pick keeps the target.
                     FollowCamera* cam = MatchGame::own(ana)->my_cam.get();
                     Button* again = CourseButtonsMatch::button(ana, "btn_proximoJogador");
                     // The test body has already pressed once. Up to 20 more presses absorb picks
                     // that keep the camera on Ana herself, and the loop stops as soon as the
                     // target changes.
                     for (int i = 0; i < 20 && cam->target() == &MatchGame::own(ana)->gameObject(); ++i) again->click();
                     // The target must be Bia's copy in Ana's own scene; the player object in
                     // Bia's App is a different one.
                     EXPECT_EQ(cam->target(), &MatchGame::copyOf(ana, bia)->gameObject());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::testing
