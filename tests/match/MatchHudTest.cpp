// What a player reads at the start of a shipped course and during it: the course's name and
// goal over the countdown, a big "VAI!" ("GO!") with the goal when it ends, in the chosen language,
// and the own round trip on the HUD instead of over the own head.
#include <string>

#include <gtest/gtest.h>

#include "MatchGame.h"
#include "platform/net/CountdownTimer.h"

namespace tarrow::testing {
namespace {

// One row is one course in one language. The title, goal and go texts are compared exactly with
// what the screen shows, so a change of wording in a course or a translation has to be made here
// too.
struct StartCase {
  const char* course;
  int language;  ///< stored choice: 1 English, 0 Portuguese
  const char* title;
  const char* goal;
  const char* go;  ///< the banner's word
};
// GoogleTest finds this through the namespace of StartCase and prints a failing row as
// "JungleTraining in English" instead of as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.course << (c.language ? " in English" : ""); }

class MatchHud : public ::testing::TestWithParam<StartCase>, public MatchGame {
 public:
  // A missing object or Text gives back a sentence with the path instead of a null, so a
  // comparison fails with a readable reason.
  static std::string text(App& app, const std::string& path) {
    GameObject* o = app.find("Canvas/" + path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text() : "(no text at " + path + ")";
  }
  // A missing object counts as not shown. Each canvas the test expects hidden is also seen shown
  // at another moment, which proves its path.
  static bool shownAt(App& app, const std::string& path) {
    GameObject* o = app.find("Canvas/" + path);
    return o && o->activeInHierarchy();
  }
};

TEST_P(MatchHud, TheCountdownShowsTheGoalAndEndsInVai) {
  const StartCase& c = GetParam();
  App& ana = addPlayer("Ana");
  addPlayer("Bia", true);
  // Stored before the course loads, so the choice is in place when the scene puts up its texts.
  ana.settings().setInt("language", c.language);
  // The two steps are called singly because startMatch returns only after the countdown, which is
  // what this test watches.
  ASSERT_TRUE(meetInRoom(roomkinds::custom, customIndex(ana, c.course)));
  ASSERT_TRUE(loadCourse(c.course));
  auto* countdown = ana.findWithTag("GameController")->getComponent<net::CountdownTimer>();
  ASSERT_TRUE(sim.runUntil([&] { return countdown->isRunning(); }, 5.0));

  EXPECT_TRUE(shownAt(ana, "Canvas_Start/Goal"));
  EXPECT_EQ(text(ana, "Canvas_Start/Title"), c.title);
  EXPECT_EQ(text(ana, "Canvas_Start/Goal"), c.goal);
  EXPECT_FALSE(shownAt(ana, "Canvas_Go"));

  ASSERT_TRUE(sim.runUntil([&] { return !countdown->isRunning(); }, 8.0));
  // The wait ends the moment the timer stops; one more step lets the canvases follow.
  sim.step();
  EXPECT_FALSE(shownAt(ana, "Canvas_Start"));
  ASSERT_TRUE(shownAt(ana, "Canvas_Go")) << "the countdown ends in the banner";
  EXPECT_EQ(text(ana, "Canvas_Go/Go"), c.go);
  EXPECT_EQ(text(ana, "Canvas_Go/Goal"), c.goal);
  sim.runFor(2.0);
  EXPECT_FALSE(shownAt(ana, "Canvas_Go")) << "the banner goes once the race is under way";
}

INSTANTIATE_TEST_SUITE_P(
    ShippedCourses, MatchHud,
    ::testing::Values(StartCase{"JungleTraining", 0, "Jungle Training", "CORRA ATÉ A CHEGADA", "VAI!"},
                      StartCase{"FireTower", 0, "Fire Tower", "ELIMINAÇÃO SOBREVIVA", "VAI!"},
                      StartCase{"JungleTraining", 1, "Jungle Training", "Run to the finish line", "GO!"}),
    [](const auto& info) { return std::string(info.param.course) + (info.param.language ? "English" : ""); });

TEST(MatchHudPing, TheOwnRoundTripIsOnTheHudAndNothingFloatsOverTheOwnHead) {
  // 0.04 s each way makes a round trip of about 80 ms, so the number on the HUD has to be above
  // zero.
  MatchGame game(0.04);
  App& ana = game.addPlayer("Ana");
  App& bia = game.addPlayer("Bia", true);
  ASSERT_TRUE(game.startMatch(roomkinds::custom, "JungleTraining"));
  game.sim.runFor(1.0);
  std::string ping = MatchHud::text(ana, "Canvas_NextTimerStart/Ping");
  EXPECT_EQ(ping.rfind("Ping:", 0), 0u) << ping;
  // substr(5) skips the five characters of "Ping:"; std::stoi passes over leading spaces and stops
  // at the first character that is no digit.
  EXPECT_GT(std::stoi(ping.substr(5)), 0);
  // Both devices are searched, so the check covers each player's own character as well as its
  // remote copy.
  for (App* device : {&ana, &bia})
    for (Player_NetConfig* p : MatchGame::players(*device))
      for (Text* t : p->gameObject().getComponentsInChildren<Text>(true))
        EXPECT_EQ(t->text().rfind("Ping:", 0), std::string::npos) << "over " << p->gameObject().name() << " on " << device->device();
}

}  // namespace
}  // namespace tarrow::testing
