// Three devices on one virtual clock playing a course with its obstacles: the glass pattern,
// the broken blocks, the shown pool objects and the master-run ice balls agree everywhere,
// also after the master leaves.
#include <gtest/gtest.h>

#include <set>

#include "course/desactive_enterTrigger.h"
#include "course/mod_glassroom.h"
#include "match/MatchTable.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/CharacterActor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow::testing {
namespace {

class CourseAgreementTest : public ::testing::Test, public MatchTable {
 protected:
  /// Ana, Bia and Caio playing `scene` in a custom room; Ana is the master.
  void play(const std::string& scene) {
    for (const char* name : {"Ana", "Bia", "Caio"}) addDevice(name);
    int entry = customIndex(*devices[0], scene);
    ASSERT_GE(entry, 0);
    ASSERT_TRUE(playCustom(entry));
    ASSERT_TRUE(room(*devices[0]).isMasterClient());
  }

  /// The first device leaves; true once one of the others is master.
  App& masterLeaves() {
    room(*devices[0]).leaveRoom();
    devices.erase(devices.begin());
    EXPECT_TRUE(sim.runUntil([&] { return room(*devices[0]).isMasterClient() || room(*devices[1]).isMasterClient(); }, 3.0));
    return room(*devices[0]).isMasterClient() ? *devices[0] : *devices[1];
  }

  static std::string fakePanels(App& app) {
    auto* r = app.findObjectsOfType<mod_glassroom>().front();
    std::string out;
    for (auto& pair : r->group_glass)
      for (size_t i = 0; i < 2; ++i)
        out += pair->transform().child(i)->getComponent<desactive_enterTrigger>()->desactive ? '1' : '0';
    return out;
  }

  /// Blocks of the course as each device shows them: name and "intact", "passable" or gone.
  static std::map<std::string, std::string> blocks(App& app) {
    std::map<std::string, std::string> out;
    GameObject* hazards = app.find("Hazards");
    for (GameObject* o : hazards->transform().children()) {
      if (o->name().rfind("Crate", 0) != 0) continue;
      out[o->name()] = o->getComponent<Renderer>()->enabled() ? "intact" : "passable";
    }
    return out;
  }

  /// Indices of the shown objects of a pool.
  static std::set<int> shown(const std::vector<Ref<GameObject>>& pool) {
    std::set<int> out;
    for (size_t i = 0; i < pool.size(); ++i)
      if (pool[i] && pool[i]->activeSelf()) out.insert(static_cast<int>(i));
    return out;
  }
  static std::pair<std::set<int>, std::set<int>> pools(App& app) {
    auto* m = AsteroidsGameManager::Instance(app);
    return {shown(m->ladderPool), shown(m->objectPool)};
  }
  /// True when, within a short while (a call in flight), every device shows the same pool objects.
  bool poolsAgree() {
    return sim.runUntil([&] {
      for (App* d : devices)
        if (pools(*d) != pools(*devices[0])) return false;
      return true;
    }, 0.5);
  }

  /// The device's own player dashes where it stands.
  static void dashAt(App& app, const Vec3& at) {
    Player_NetConfig* p = playerOf(app, room(app).localActor());
    p->characterActor->teleport(at);
    p->net.Dash = true;
  }
};

TEST_F(CourseAgreementTest, GlassPatternIsTheMastersEverywhereAndOutlivesTheMaster) {
  play("FallGlass");
  std::string pattern = fakePanels(*devices[0]);
  EXPECT_EQ(pattern.size(), 12u);
  for (size_t pair = 0; pair < 6; ++pair) EXPECT_EQ(pattern[2 * pair] + pattern[2 * pair + 1], '0' + '1') << pair;
  for (App* d : devices) {
    EXPECT_EQ(fakePanels(*d), pattern) << d->device();
    EXPECT_TRUE(d->findObjectsOfType<mod_glassroom>().front()->active);
  }

  App& next = masterLeaves();
  sim.runFor(1.0);
  int applied = 0;
  for (auto& line : next.log().lines()) applied += line.text == "enviei desactive glass";
  EXPECT_EQ(applied, 1) << "the next master draws no second pattern";
  for (App* d : devices) EXPECT_EQ(fakePanels(*d), pattern) << d->device() << " after the master left";

  // A device arriving now takes the pattern from the new master's stream.
  App& dan = addDevice("Dan");
  ASSERT_TRUE(sim.runUntil([&] { return room(dan).isConnectedAndReady(); }, 5.0));
  ASSERT_TRUE(room(dan).joinRoom("Room 42"));
  ASSERT_TRUE(sim.runUntil([&] {
    auto rooms = dan.findObjectsOfType<mod_glassroom>();
    return !rooms.empty() && rooms.front()->active;
  }, 10.0));
  EXPECT_EQ(fakePanels(dan), pattern);
}

TEST_F(CourseAgreementTest, BrokenBlocksAreTheSameOnEveryDeviceAlsoAfterTheMasterLeaves) {
  play("JungleAdventure");
  auto intact = blocks(*devices[0]);
  ASSERT_EQ(intact.size(), 9u);  // the row spans the terrace
  Vec3 crate0 = devices[0]->find("Hazards/Crate0")->transform().position();
  Vec3 crate1 = devices[0]->find("Hazards/Crate1")->transform().position();
  dashAt(*devices[1], crate1 + Vec3(0, -0.5f, -1.0f));  // Bia, not the master
  sim.runFor(1.0);
  std::map<std::string, std::string> expected = intact;
  expected["Crate1"] = "passable";
  for (App* d : devices) {
    EXPECT_EQ(blocks(*d), expected) << d->device();
    EXPECT_TRUE(d->find("Hazards/Crate1")->getComponent<BoxCollider>()->isTrigger());
  }

  App& next = masterLeaves();
  dashAt(next, crate0 + Vec3(0, -0.5f, -1.0f));
  sim.runFor(1.0);
  expected.erase("Crate0");  // a destroying block is removed
  for (App* d : devices) EXPECT_EQ(blocks(*d), expected) << d->device() << " after the master left";
}

TEST_F(CourseAgreementTest, ShownPoolObjectsAgreeAlsoUnderTheNextMaster) {
  play("BattleIce");
  int shownSamples = 0;
  for (int i = 0; i < 30; ++i) {
    sim.runFor(1.0);
    ASSERT_TRUE(poolsAgree()) << "at " << sim.now();
    auto [ladders, objects] = pools(*devices[0]);
    shownSamples += !ladders.empty() || !objects.empty();
  }
  EXPECT_GT(shownSamples, 10) << "pool objects travel most of the time";

  App& next = masterLeaves();
  int loops = AsteroidsGameManager::Instance(next)->spawnLoopsStarted();
  EXPECT_EQ(loops, 1);
  shownSamples = 0;
  for (int i = 0; i < 15; ++i) {
    sim.runFor(1.0);
    ASSERT_TRUE(poolsAgree()) << "at " << sim.now();
    auto [ladders, objects] = pools(next);
    shownSamples += !ladders.empty() || !objects.empty();
  }
  EXPECT_GT(shownSamples, 5) << "the next master's loop shows them";
}

TEST_F(CourseAgreementTest, IceBallsTheMasterRollsAreSeenRollingEverywhereAlsoUnderTheNextMaster) {
  play("BattleIce");
  auto ball = [](App& app) { return app.find("Hazards/IceBall0")->transform().position(); };
  const Vec3 start = ball(*devices[0]);
  // The master's torque rolls the ball; on the others it only follows the stream.
  sim.runFor(3.0);
  EXPECT_GT(glm::distance(ball(*devices[0]), start), 2.0f) << "the master rolls it";
  for (App* d : devices) {
    EXPECT_GT(glm::distance(ball(*d), start), 2.0f) << d->device() << " sees it leave its place";
    EXPECT_LT(glm::distance(ball(*d), ball(*devices[0])), 1.0f) << d->device() << " sees it where the master has it";
  }

  // The next master drives it on, and the one left follows.
  App& next = masterLeaves();
  App& other = &next == devices[0] ? *devices[1] : *devices[0];
  auto* body = next.find("Hazards/IceBall0")->getComponent<Rigidbody>();
  body->setVelocity(Vec3(0.0f, 0.0f, 4.0f));  // and gives it a shove along the arena
  const Vec3 from = ball(next), seenFrom = ball(other);
  sim.runFor(2.0);
  EXPECT_GT(glm::distance(ball(next), from), 2.0f);
  EXPECT_GT(glm::distance(ball(other), seenFrom), 2.0f) << other.device() << " under the next master";
  // At the shove's speed the copy trails by about one stream interval and latency.
  EXPECT_LT(glm::distance(ball(other), ball(next)), 2.0f) << other.device() << " under the next master";
}

}  // namespace
}  // namespace tarrow::testing
