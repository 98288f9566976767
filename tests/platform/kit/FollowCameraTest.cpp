// The follow camera against walls: wherever a wall stands, the camera ends outside every
// collider and outside the character, with a clear line of sight to the character's head.
#include <gtest/gtest.h>

#include "platform/kit/FollowCamera.h"
#include "platform/kit/KitFixture.h"
#include "platform/physics/PhysicsWorld.h"

namespace tarrow::testing {
namespace {

// An upright box: size is the full extent, not the half, and yaw turns it about the vertical axis
// through its centre.
struct Wall {
  Vec3 centre, size;
  float yawDegrees = 0;
};

struct WallCase {
  const char* name;
  std::vector<Wall> walls;
  float yaw = 0, pitch = 15;  ///< the player's camera angles (0 yaw: behind the character, facing +Z)
};

// The character stands at the origin facing +Z, so walls at negative z are where the camera wants
// to be. WallAtTheBack is the tightest: its near face is at -0.75 + 0.15 = -0.6, just 0.2 behind a
// body of radius 0.4. Corner turns the view by 45 degrees to drive the camera into the angle
// between two walls.
const WallCase kWalls[] = {
    {"OpenGround", {}},
    {"WallFarBehind", {{{0, 2, -4}, {8, 4, 0.5f}}}},
    {"WallAtTheBack", {{{0, 2, -0.75f}, {8, 4, 0.3f}}}},
    {"WallAtTheBackLookingLevel", {{{0, 2, -0.75f}, {8, 4, 0.3f}}}, 0, 0},
    {"SlantedWall", {{{-1.5f, 2, -1.5f}, {6, 4, 0.4f}, 45}}},
    {"Corner", {{{0, 2, -1.2f}, {6, 4, 0.4f}}, {{-1.2f, 2, 0}, {0.4f, 4, 6}}}, 45},
    {"PillarInTheWay", {{{0, 2, -3}, {0.6f, 4, 0.6f}}}},
    {"TunnelWithLowRoof", {{{0, 2.6f, -3}, {4, 0.4f, 10}}, {{0, 2, -6}, {4, 4, 0.4f}}}},
    {"LookingUpFromUnderABridge", {{{0, 3.0f, -3}, {8, 0.5f, 3}}}, 0, -20},
};

class FollowCameraWalls : public KitFixture, public ::testing::WithParamInterface<WallCase> {};
using FollowCameraFall = KitFixture;

// Turns the point into the box's own axes and compares it with the half size, grown by the margin
// on every side. For a wall at z -0.75 and 0.3 thick, z -0.7 is 0.05 from the centre and inside, z
// -0.5 is 0.25 away and outside. A point exactly on a face counts as outside.
bool insideBox(const Vec3& p, const Wall& w, float margin) {
  Vec3 local = glm::inverse(maths::angleAxis(w.yawDegrees, Vec3(0, 1, 0))) * (p - w.centre);
  Vec3 half = w.size * 0.5f + Vec3(margin);
  return std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z;
}

TEST_P(FollowCameraWalls, TheSweepEndsOutsideEveryColliderAndTheCharacterWithTheHeadInView) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(60, 1, 60));
  Character c = player("Player", Vec3(0, 0, 0));
  // The character lands before the walls are built, so they cannot affect how it settles.
  settle(c.actor);
  for (const Wall& w : GetParam().walls) {
    GameObject* o = app.createObject("Wall");
    o->transform().setPosition(w.centre);
    o->transform().setRotation(maths::angleAxis(w.yawDegrees, Vec3(0, 1, 0)));
    o->addComponent<BoxCollider>(w.size);
  }
  auto* camera = app.createObject("Camera")->addComponent<FollowCamera>();
  camera->setTarget(c.root);
  camera->setAngles(GetParam().yaw, GetParam().pitch);
  // The result is read after a single step, so the camera has to reach a valid place at once and
  // not ease towards it.
  app.step();

  Vec3 eye = camera->transform().position();
  Vec3 feet = c.root->transform().position();
  Vec3 focus = feet + Vec3(0, camera->focusHeight, 0);
  for (const Wall& w : GetParam().walls) EXPECT_FALSE(insideBox(eye, w, 0.0f)) << "the camera is inside a wall";
  EXPECT_FALSE(insideBox(eye, {{0, -0.5f, 0}, {60, 1, 60}}, 0.0f)) << "the camera is under the floor";
  // The character: a capsule of radius 0.4 standing 1.8 tall on its feet.
  Vec3 axis(feet.x, std::clamp(eye.y, feet.y + 0.4f, feet.y + 1.4f), feet.z);
  // The distance is measured to the nearest point of the capsule's axis, which runs from 0.4 to
  // 1.8 - 0.4 = 1.4 above the feet. The lens radius is added so that the near view does not cut
  // into the body either.
  EXPECT_GT(glm::distance(eye, axis), 0.4f + camera->lensRadius) << "the camera is inside the character";
  QueryFilter filter;
  // The ray ends inside the character, whose own body would otherwise count as the obstacle.
  filter.ignoreBody = c.root->getComponent<Rigidbody>();
  Vec3 toFocus = focus - eye;
  auto blocked = PhysicsWorld::of(app).raycast(eye, toFocus, glm::length(toFocus), filter);
  EXPECT_FALSE(blocked) << "a wall hides the character";
  Vec3 looking = camera->transform().rotation() * Vec3(0, 0, 1);
  // A zero vector cannot be normalised, hence the guard. A dot product above 0.99 allows about 8
  // degrees off the head.
  if (glm::length(toFocus) > 1e-3f) EXPECT_GT(glm::dot(looking, glm::normalize(toFocus)), 0.99f) << "it looks at the head";
}

TEST_F(FollowCameraFall, AFallIsWatchedFromTheCourseAndASpectatedPlayerIsFollowed) {
  floorBox("Floor", Vec3(0, 0, 0), Vec3(10, 1, 10));
  floorBox("FarFloor", Vec3(40, 6, 0), Vec3(10, 1, 10));
  Character c = player("Player", Vec3(0, 0, 3));
  Character other = player("Other", Vec3(40, 6, 0));
  settle(c.actor);
  auto* camera = app.createObject("Camera")->addComponent<FollowCamera>();
  camera->setTarget(c.root);
  app.step();
  // The floor is 10 wide around the origin and ends at z 5, so the start at 3 is on it and 7 is
  // past the edge.
  c.actor->teleport(Vec3(0, 0, 7), maths::identity());  // off the edge: nothing below
  run(2.5);
  Vec3 feet = c.root->transform().position();
  ASSERT_LT(feet.y, -20.0f) << "the character has fallen";
  Vec3 eye = camera->transform().position();
  EXPECT_GT(eye.y, -camera->fallFollow) << "the camera stays by the course";
  Vec3 toHead = feet + Vec3(0, camera->focusHeight, 0) - eye;
  EXPECT_GT(glm::dot(camera->transform().rotation() * Vec3(0, 0, 1), glm::normalize(toHead)), 0.99f)
      << "looking down after the fall";

  camera->setTarget(other.root);  // spectating another player
  app.step();
  Vec3 focus = other.root->transform().position() + Vec3(0, camera->focusHeight, 0);
  // Nothing stands behind the other player, so one step after the switch the camera must be at its
  // full distance, with no trace of the fall view.
  EXPECT_NEAR(glm::distance(camera->transform().position(), focus), camera->distance, 0.05f);
}

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, FollowCameraWalls, ::testing::ValuesIn(kWalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::testing
