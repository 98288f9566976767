/*
 * Runs bot-driven characters over short courses until the goal volume's recorder logs their
 * arrival. bot() starts from a touch-controlled player, replaces its input source with a BotInput
 * and copies the goal pointer into it, so the course must be built first. One test crosses a
 * 2-unit gap under several random seeds; the other gives a bot no waypoints, just a goal behind a
 * wall.
 */
#include "platform/kit/BotInput.h"
#include "platform/kit/KitFixture.h"

namespace tarrow::testing {
namespace {

// Two floors with a gap between them; the goal volume stands on the far one.
class BotInputTest : public KitFixture, public ::testing::WithParamInterface<uint64_t> {
 protected:
  void buildCourse() {
    floorBox("Start", Vec3(0, 0, 0), Vec3(12, 1, 6));  // x from -6 to 6
    floorBox("End", Vec3(13, 0, 0), Vec3(10, 1, 6));   // x from 8 to 18
    goal = volume("Finish", Vec3(15, 1, 0), Vec3(1, 2, 6));
    goal->setTag("Finish");
    goalLog = goal->addComponent<EventRecorder>();
  }

  Character bot(const std::string& name, const Vec3& start) {
    Character c = player(name, start);
    GameObject* brainObject = &c.brain->gameObject();
    // Looked up before BotInput is added, so the lookup finds the touch source that player()
    // attached.
    brainObject->getComponent<CharacterInputSource>()->setEnabled(false);
    auto* input = brainObject->addComponent<BotInput>();
    input->waypoints = {{Vec3(0, 0, 1)}, {Vec3(4.8f, 0, 0), true, false}, {Vec3(10, 0, 0)}};
    input->goal = goal;
    c.brain->input = input;
    return c;
  }

  GameObject* goal = nullptr;
  EventRecorder* goalLog = nullptr;
};

TEST_P(BotInputTest, BotsJumpTheGapAndReachTheGoal) {
  app.random().seed(GetParam());
  buildCourse();
  Character first = bot("Bot1", Vec3(-4, 0, -1));
  Character second = bot("Bot2", Vec3(-4, 0, 1));
  ASSERT_TRUE(app.runUntil([&] { return goalLog->count("trigger-enter Bot1") && goalLog->count("trigger-enter Bot2"); }, 15.0));
  auto* input = first.brain->gameObject().getComponent<BotInput>();
  // With three waypoints the index ends at 3, one past the last.
  EXPECT_EQ(input->currentWaypoint(), input->waypoints.size());
  EXPECT_GT(first.root->transform().position().y, -0.1f) << "nobody fell into the gap";
  EXPECT_GT(second.root->transform().position().y, -0.1f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotInputTest, ::testing::Values(1u, 2u, 3u));

// Not parameterised although the fixture is, so GetParam() must not be called here.
TEST_F(BotInputTest, BotHeldByAWallJumpsOverIt) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(40, 1, 6));
  GameObject* wall = app.createObject("Wall");
  // Spans y 0 to 0.8 and the floor's full depth, so the bot can't walk round it.
  wall->transform().setPosition(Vec3(3, 0.4f, 0));
  wall->addComponent<BoxCollider>(Vec3(0.5f, 0.8f, 6));
  goal = volume("Finish", Vec3(8, 1, 0), Vec3(1, 2, 6));
  goalLog = goal->addComponent<EventRecorder>();
  Character c = player("Bot", Vec3(0, 0, 0));
  c.brain->gameObject().getComponent<CharacterInputSource>()->setEnabled(false);
  auto* input = c.brain->gameObject().addComponent<BotInput>();
  input->goal = goal;
  c.brain->input = input;
  ASSERT_TRUE(app.runUntil([&] { return goalLog->count("trigger-enter Bot") > 0; }, 10.0));
}

}  // namespace
}  // namespace tarrow::testing
