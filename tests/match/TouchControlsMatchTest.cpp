// The on-screen touch controls of a shipped course in a real match: the layout saved in the
// editor is what the match shows, and a finger on the jump button or the joystick moves the
// player, as on the phone.
#include <string>

#include <gtest/gtest.h>

#include "MatchTable.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/TouchInput.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "profile/StoredKeys.h"

namespace tarrow::testing {
namespace {

struct CourseCase {
  const char* course;
  const RoomKind* kind;
};
void PrintTo(const CourseCase& c, std::ostream* os) { *os << c.course; }

class TouchControlsMatch : public ::testing::TestWithParam<CourseCase>, public MatchTable {
 public:
  static GameObject* control(App& app, const std::string& name) {
    return app.find("Canvas/Mobile_controller/" + name);
  }
  static RectTransform* rect(App& app, const std::string& name) {
    return control(app, name)->getComponent<RectTransform>();
  }
  static float alpha(App& app, const std::string& name) {
    return control(app, name)->getComponent<CanvasGroup>()->alpha();
  }
  /// The device's own character, in either kind of course.
  static CharacterActor* ownActor(App& app) {
    for (auto* actor : app.findObjectsOfType<CharacterActor>())
      if (auto* view = actor->getComponent<net::NetworkView>(); view && view->ownerActor() == room(app).localActor())
        return actor;
    return nullptr;
  }
  /// A finger down at the control's middle, moved by `travel` screen pixels over a few frames.
  void touch(App& app, const std::string& name, Vec2 travel, double holdSeconds) {
    auto& pointer = app.shared<EventSystem>();
    Vec2 at = rect(app, name)->screenRect().center();
    ASSERT_EQ(pointer.raycast(at), control(app, name)) << name << " is hit where it is drawn";
    pointer.pointerDown(0, at);
    for (int step = 1; step <= 5; ++step) {
      pointer.pointerMove(0, at + travel * (static_cast<float>(step) / 5.0f));
      sim.step();
    }
    sim.runFor(holdSeconds);
    pointer.pointerUp(0, at + travel);
  }
};

TEST_P(TouchControlsMatch, TheSavedLayoutIsShownAndTheControlsMoveThePlayer) {
  const CourseCase& c = GetParam();
  App& ana = addDevice("Ana");
  addDevice("Bia", true);
  // Ana moved her jump button in the editor, halved the controls' size and faded them.
  ana.settings().setFloat("x_btn_jump", -600.0f);
  ana.settings().setFloat("y_btn_jump", 500.0f);
  ana.settings().setFloat(keys::tamanhoBtn, 2.0f);
  ana.settings().setFloat(keys::opacidadeBtn, 0.5f);

  int entry = std::string(c.kind->mod) == "rankead" ? rankedIndex(ana, c.course) : customIndex(ana, c.course);
  ASSERT_GE(entry, 0);
  ASSERT_TRUE(meetInRoom(*c.kind, entry));
  ASSERT_TRUE(loadCourse(c.course));
  auto* controls = ana.find("Canvas/Mobile_controller")->getComponent<CanvasGroup>();
  ASSERT_TRUE(sim.runUntil([&] {
    CharacterActor* actor = ownActor(ana);
    return actor && actor->isActiveAndEnabled() && actor->isGrounded() && controls->alpha() == 1.0f;
  }, 15.0)) << "the player stands on the course with the controls shown";
  sim.runFor(4.0);  // past the countdown

  EXPECT_EQ(rect(ana, "btn_jump")->anchoredPosition(), Vec2(-600.0f, 500.0f));
  EXPECT_EQ(control(ana, "btn_jump")->transform().localScale(), Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(alpha(ana, "btn_jump"), 0.5f);
  EXPECT_EQ(rect(ana, "btn_dash")->anchoredPosition(), Vec2(-440.0f, 150.0f)) << "never moved: its design place";
  EXPECT_FLOAT_EQ(alpha(ana, "btn_dash"), 1.0f);

  CharacterActor* actor = ownActor(ana);
  ASSERT_NE(actor, nullptr);
  Vec3 start = actor->position();
  touch(ana, "Joystick", Vec2(0.0f, 150.0f), 1.0);  // pushed forward for a second
  sim.step();
  EXPECT_FALSE(ana.shared<TouchInput>().axis("Vertical") != 0.0f) << "the stick springs back when let go";
  Vec3 moved = actor->position();
  EXPECT_GT(glm::length(Vec2(moved.x - start.x, moved.z - start.z)), 1.5f) << "the joystick runs the player on";

  sim.runUntil([&] { return actor->isGrounded(); }, 3.0);
  float ground = actor->position().y;
  float highest = ground;
  touch(ana, "btn_jump", Vec2(0.0f), 0.0);
  ASSERT_TRUE(sim.runUntil([&] {
    highest = std::max(highest, actor->position().y);
    return highest > ground + 0.5f;
  }, 1.5)) << "a tap on the moved jump button jumps";
}

INSTANTIATE_TEST_SUITE_P(ShippedCourses, TouchControlsMatch,
                         ::testing::Values(CourseCase{"JungleTraining", &roomkinds::custom},
                                           CourseCase{"QualifyJungle", &roomkinds::rankead}),
                         [](const auto& info) { return std::string(info.param.course); });

}  // namespace
}  // namespace tarrow::testing
