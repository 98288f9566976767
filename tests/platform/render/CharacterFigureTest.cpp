#include "platform/render/CharacterFigure.h"

#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/App.h"

namespace tarrow::render {
namespace {

// Where a point of the body at rest goes in a pose (model space: +Z forward, +Y up).
Vec3 moved(const Mat4& m, const Vec3& p) { return Vec3(m * glm::vec4(p, 1.0f)); }
const Vec3 kTop{0, 1.5f, 0};

struct PoseCase {
  const char* name;
  PoseInput input;
  float minTopForward;  ///< how far the top of the head moves forward at least (negative: back)
  float minHeightGain;  ///< how much taller the body stands at least (negative: squashed)
};

PoseInput at(double seconds) {
  PoseInput in;
  in.seconds = seconds;
  return in;
}

PoseInput running() {
  PoseInput in = at(10);
  in.planarSpeed = 7;
  in.runPhase = 0.3f;
  return in;
}

const PoseCase kPoses[] = {
    {"RunLeansIntoTheRun", running(), 0.2f, -1.0f},
    {"DashLeansFurther", [] { auto in = running(); in.dashing = true; return in; }(), 0.7f, -1.0f},
    {"RisingStretches", [] { auto in = at(10); in.verticalSpeed = 6; return in; }(), -0.05f, 0.12f},
    {"LandingSquashes", [] { auto in = at(10.1); in.landedAt = 10.0; return in; }(), -0.05f, -2.0f},
    {"AHitKnocksBack", [] { auto in = at(10.05); in.hitAt = 10.0; return in; }(), -2.0f, -1.0f},
};

class CharacterPose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(CharacterPose, TheBodyAnswersWhatTheCharacterDoes) {
  const PoseCase& c = GetParam();
  Pose rest = poseFor(at(10));
  Pose pose = poseFor(c.input);
  Vec3 top = moved(pose.body, kTop), restTop = moved(rest.body, kTop);
  EXPECT_GE(top.z - restTop.z, c.minTopForward);
  if (c.minHeightGain > 0) EXPECT_GE(top.y - restTop.y, c.minHeightGain);
  if (c.minHeightGain < -1.5f) EXPECT_LT(top.y, restTop.y - 0.2f) << "squashed down";
  if (c.minTopForward < -1.5f) EXPECT_LT(top.z, restTop.z - 0.1f) << "thrown back";
}

INSTANTIATE_TEST_SUITE_P(States, CharacterPose, ::testing::ValuesIn(kPoses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterPoserTest, TriggersAndMovementOfTheModelDriveThePose) {
  App app;
  GameObject* model = app.createObject("Model");
  auto* animator = model->addComponent<Animator>();
  CharacterPoser poser;
  poser.update(*model, animator, 1.0);
  for (int i = 1; i <= 30; ++i) {  // running along +Z at 6 units/s
    model->transform().setPosition(Vec3(0, 0, 0.1f * static_cast<float>(i)));
    poser.update(*model, animator, 1.0 + i / 60.0);
  }
  PoseInput run = poser.update(*model, animator, 1.5);
  EXPECT_NEAR(run.planarSpeed, 6.0f, 1.0f);
  EXPECT_GT(run.runPhase, 0.0f);

  animator->setTrigger("Attack");
  PoseInput punch = poser.update(*model, animator, 1.6);
  EXPECT_DOUBLE_EQ(punch.punchedAt, 1.6);
  punch.seconds += 0.17;  // the middle of the punch
  Pose thrown = poseFor(punch);
  EXPECT_GT(moved(thrown.handRight, Vec3(0)).z, 0.5f) << "the right fist is thrown forward";
  EXPECT_DOUBLE_EQ(poser.update(*model, animator, 1.7).punchedAt, 1.6) << "a trigger counts once";

  for (int i = 0; i < 20; ++i) {  // a jump up and back down onto the ground
    float y = 2.0f * std::sin(static_cast<float>(i) / 19.0f * maths::kPi);
    model->transform().setPosition(Vec3(0, y, 3));
    poser.update(*model, animator, 2.0 + i / 30.0);
  }
  for (int i = 0; i < 10; ++i) poser.update(*model, animator, 2.7 + i / 60.0);
  EXPECT_GT(poser.update(*model, animator, 2.9).landedAt, 2.5) << "the landing after the fall is seen";
}

}  // namespace
}  // namespace tarrow::render
