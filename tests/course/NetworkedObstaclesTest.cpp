// The obstacles whose state the devices of a match share: travelling pool objects, breakable
// blocks, glass panels and the glass room. One device in a room of the real room-server core
// over loopback where a remote call is involved; plain physics otherwise.
#include <gtest/gtest.h>

#include "course/MoveObjectNetwork.h"
#include "course/desactive_enterTrigger.h"
#include "course/destroyCollider.h"
#include "course/mod_glassroom.h"
#include "match/AsteroidsGameManager.h"
#include "match/Player_NetConfig.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneFile.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/PhysicsFixture.h"
#include "scenes/CourseScenes.h"
#include "server/rooms/Simulation.h"

namespace tarrow::testing {
namespace {

/// One device alone in a room, building its objects from scene-file text.
class InRoom : public ::testing::Test {
 protected:
  // Leaves the device connected and inside room R, which the remote calls of the tests need. Each
  // wait is bounded to 5 simulated seconds. The checks are EXPECT because googletest's ASSERT
  // macros cannot be used in a constructor.
  InRoom() : app(sim.addApp("ana")) {
    // Must come before any load(), because the scene text names components by type.
    registerCourseComponentTypes(app);
    auto& client = app.shared<net::RoomClient>();
    client.setNickname("ana");
    client.connectUsingSettings();
    EXPECT_TRUE(sim.runUntil([&] { return client.isConnectedAndReady(); }, 5.0));
    client.createRoom("R", {});
    EXPECT_TRUE(sim.runUntil([&] { return client.inRoom(); }, 5.0));
  }

  // Takes one or more JSON objects separated by commas. The ASSERT returns from this helper only,
  // so a test carries on after a failed load and may then find its objects missing.
  void load(const std::string& objects) {
    SceneFileResult r = loadSceneText(app, "{\"objects\": [" + objects + "]}", "test.json");
    ASSERT_TRUE(r) << r.error;
  }

  // Declared before app, whose initialiser calls sim.addApp; members are built in declaration
  // order.
  rooms::Simulation sim;
  App& app;
};

// ---- travelling pool objects ------------------------------------------------------------

struct Travel {
  int camadas;
  // Seconds from the contact until activeCaida turns true; 0 means in the same moment as the
  // contact.
  double sinksAfter;     ///< seconds from the wall contact
  double handedBackAfter;
};

class TravellingObjectTest : public InRoom, public ::testing::WithParamInterface<Travel> {};

// Follows one pool object through its whole trip: it travels to the wall, sinks, and asks the
// manager to hide it and put it back at its default position.
TEST_P(TravellingObjectTest, WallSendsItSinkingAndBackToTheManager) {
  load(R"({"name": "GameController", "components": [{"type": "NetworkView", "sceneViewId": 1},
             {"type": "AsteroidsGameManager", "objectPool": ["Pool/Object0"], "StartSpawnObject": "Spawn"}]},
          {"name": "Spawn", "position": [0, 1, 0]},
          {"name": "Wall", "tag": "Wall", "position": [0, 1, -10], "collider": {"shape": "box", "size": [10, 4, 1], "trigger": true}},
          {"name": "Pool", "children": [{"name": "Object0", "position": [0, 1, 0],
             "components": [{"type": "Rigidbody", "kinematic": true},
                            {"type": "MoveObjectNetwork", "id": 0, "camadas": )" +
       std::to_string(GetParam().camadas) + R"(}],
             "children": [{"name": "Block", "collider": {"shape": "box", "size": [2, 1, 2]}}]}]})");
  GameObject* object = app.find("Pool/Object0");
  auto* mover = object->getComponent<MoveObjectNetwork>();
  // The box sits on the child Block, but the body is on this object, so the trigger contact with
  // the wall is recorded here.
  auto* recorder = object->addComponent<EventRecorder>();
  auto* manager = AsteroidsGameManager::Instance(app);
  struct HandBack {
    int32_t id;
    bool state;
    Vec3 pos;
    double at;
  };
  std::vector<HandBack> handBacks;
  // Records the call and then runs the manager's method itself; without that second line the
  // object would not be hidden or put back, as the checks at the end expect.
  manager->pv->onCall("SpawnObjEnable", net::CallSender::Master, [&](int32_t id, bool state, Vec3 pos) {
    handBacks.push_back({id, state, pos, app.time()});
    manager->SpawnObjEnable(id, state, pos);
  });

  // −1 means not seen yet. The loop stores only the first time of each event and stops at the
  // hand-back, or after 600 steps if none comes.
  double contactAt = -1, sinkAt = -1, loadedAt = app.time();
  for (int i = 0; i < 600 && handBacks.empty(); ++i) {
    sim.step();
    if (contactAt < 0 && recorder->count("trigger-enter Wall")) contactAt = app.time();
    if (sinkAt < 0 && mover->activeCaida) sinkAt = app.time();
  }
  // Without a contact time the differences below would mean nothing, so the test stops here.
  ASSERT_GE(contactAt, 0);
  ASSERT_EQ(handBacks.size(), 1u);
  // The wall's near face is at z −9.5 and the block's leading face starts at −1, which leaves 8.5
  // units, or about 1.21 s at 7 units/s.
  EXPECT_NEAR(contactAt - loadedAt, 8.5 / 7.0, 0.05) << "it travels toward -Z at 7 units/s";
  EXPECT_NEAR(sinkAt - contactAt, GetParam().sinksAfter, 0.05);
  EXPECT_NEAR(handBacks[0].at - contactAt, GetParam().handedBackAfter, 0.05);
  EXPECT_EQ(handBacks[0].id, 0);
  EXPECT_FALSE(handBacks[0].state);
  EXPECT_EQ(handBacks[0].pos, Vec3(0, 1, 0)) << "its default position";
  EXPECT_FALSE(mover->activeCaida);
  EXPECT_FALSE(object->activeSelf()) << "the manager hides it until the next spawn";
  EXPECT_EQ(object->transform().position(), Vec3(0, 1, 0));
}

// With 1 the object sinks on contact and is handed back at 2 s; with 3 it waits 2 s, sinks, and is
// handed back at 4 s. Sinking takes 2 s in both.
INSTANTIATE_TEST_SUITE_P(Camadas, TravellingObjectTest, ::testing::Values(Travel{1, 0.0, 2.0}, Travel{3, 2.0, 4.0}),
                         [](const auto& info) { return "Camadas" + std::to_string(info.param.camadas); });

TEST_F(InRoom, LadderReturnsThroughTheLadderCall) {
  load(R"({"name": "GameController", "components": [{"type": "NetworkView", "sceneViewId": 1},
             {"type": "AsteroidsGameManager", "ladderPool": ["Ladder0"]}]},
          {"name": "Ladder0", "position": [3, 2, 1], "components": [{"type": "MoveObjectNetwork", "escada": true, "id": 0}]})");
  auto* manager = AsteroidsGameManager::Instance(app);
  std::vector<std::string> calls;
  // Only records, in a form that shows the id, the state and the x position: id 0, false and x 3
  // become "0 hidden at 3".
  manager->pv->onCall("LadderEnable", net::CallSender::Master, [&](int32_t id, bool state, Vec3 pos) {
    calls.push_back(std::to_string(id) + (state ? " shown at " : " hidden at ") + std::to_string(int(pos.x)));
  });
  // Listens on the pool objects' route too, so a ladder sent back the wrong way would add an entry
  // and break the comparison.
  manager->pv->onCall("SpawnObjEnable", net::CallSender::Master, [&](int32_t, bool, Vec3) { calls.push_back("object call"); });
  sim.runFor(1.0);
  // Called directly, with no wall involved. The list is compared without another step, so the call
  // has to reach its handler before this returns; the only device in the room is its own master.
  app.find("Ladder0")->getComponent<MoveObjectNetwork>()->moveDefaultPosition();
  EXPECT_EQ(calls, std::vector<std::string>{"0 hidden at 3"});
}

// ---- breakable blocks -------------------------------------------------------------------

struct BlockTouch {
  const char* name;
  bool dash;
  bool destroy;
  // Whether CurrentBox is set, that is, whether the block has been told which solid box to open.
  bool withBox;
  // What is left after the touch; shown and passable are checked only for a block that is not
  // gone.
  bool gone, shown, passable;
};

class BreakableBlockTest : public InRoom, public ::testing::WithParamInterface<BlockTouch> {};

TEST_P(BreakableBlockTest, OnlyADashingPlayerBreaksIt) {
  const BlockTouch& c = GetParam();
  // The block has two boxes: a solid one of 2 x 1 x 2 and a trigger volume of 2.6 x 1.6 x 2.6
  // around it, so a player is noticed before or while pressing against the solid one.
  load(std::string(R"({"name": "Block", "position": [0, 0.5, 0], "collider": {"shape": "box", "size": [2, 1, 2]},
          "renderer": {"mesh": "cube"},
          "components": [{"type": "NetworkView", "sceneViewId": 2},
                         {"type": "BoxCollider", "size": [2.6, 1.6, 2.6], "trigger": true},
                         {"type": "destroyCollider", "mesh": "Block", "destroy": )") +
       (c.destroy ? "true" : "false") + (c.withBox ? R"(, "CurrentBox": "Block")" : "") + "}]}");
  Ref<GameObject> block(app.find("Block"));
  std::vector<std::string> impacts;
  // Counts the call and then applies it by hand, so the block really changes and the number of
  // impacts can be checked along with the result.
  block->getComponent<net::NetworkView>()->onCall("Impact", net::CallSender::Owner, [&, b = block.get()] {
    impacts.push_back("Impact");
    b->getComponent<destroyCollider>()->Impact();
  });

  GameObject* player = app.createObject("Runner");
  player->setTag("Player");
  // At z 1.2 with radius 0.4 the capsule reaches to 0.8, inside the volume's edge at 1.3. Being
  // kinematic, the body stays there and is not pushed out by the solid box.
  player->transform().setPosition(Vec3(0, 0.5, 1.2));
  player->addComponent<CapsuleCollider>(0.4f, 1.0f);
  player->addComponent<Rigidbody>()->setKinematic(true);
  auto* controller = player->addComponent<Player_NetConfig>();
  sim.step();
  controller->net.Dash = c.dash;
  sim.runFor(0.5);

  // The reference turns false when the block is destroyed, so the checks on its components below
  // run only while it exists.
  EXPECT_EQ(!block, c.gone);
  EXPECT_EQ(impacts.empty(), !c.dash) << "every frame in the volume while dashing and shown, then no more";
  if (block) {
    EXPECT_EQ(block->getComponent<Renderer>()->enabled(), c.shown);
    // Reads the first box, the solid one; the volume is a trigger from the start and would say
    // nothing.
    EXPECT_EQ(block->getComponent<BoxCollider>()->isTrigger(), c.passable);
  }
}

// A dash hides the block. It also opens the box when CurrentBox is set, or removes the whole
// object when destroy is set. DashNoBox is therefore hidden yet still solid.
INSTANTIATE_TEST_SUITE_P(Touches, BreakableBlockTest,
                         ::testing::Values(BlockTouch{"NoDash", false, false, true, false, true, false},
                                           BlockTouch{"DashPassable", true, false, true, false, false, true},
                                           BlockTouch{"DashRemoved", true, true, true, true, false, false},
                                           BlockTouch{"DashNoBox", true, false, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- streams ----------------------------------------------------------------------------

/// A block and a panel stream "renderer shown" then "box passable"; the reader applies both.
template <class T>
class ShownAndPassableStreamTest : public PhysicsFixture {
 protected:
  T* make(const std::string& name) {
    GameObject* o = app.createObject(name);
    auto* box = o->addComponent<BoxCollider>(Vec3(2.0f));
    auto* c = o->addComponent<T>();
    c->mesh = o->addComponent<Renderer>();
    // The two types name their box differently. In a template the branch not taken is not compiled
    // for that type, so each needs only its own field.
    if constexpr (std::is_same_v<T, destroyCollider>) c->CurrentBox = box;
    else c->box = box;
    return c;
  }
};
using StreamingObstacles = ::testing::Types<destroyCollider, desactive_enterTrigger>;
TYPED_TEST_SUITE(ShownAndPassableStreamTest, StreamingObstacles);

TYPED_TEST(ShownAndPassableStreamTest, ReaderTakesTheOwnersTwoValuesInOrder) {
  TypeParam* owner = this->make("Owner");
  TypeParam* copy = this->make("Copy");
  this->app.step();
  owner->mesh->setEnabled(false);
  owner->gameObject().template getComponent<BoxCollider>()->setTrigger(true);
  net::StreamWriter out;
  owner->onSerialize(out);
  // Reads the raw values first, which pins their order and type. Reading moves the reader on, so
  // the copy below gets a new one over the same data.
  net::StreamReader layout(out.data());
  bool shown = true, passable = false;
  ASSERT_TRUE(layout.read(shown) && layout.read(passable));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(passable);

  net::StreamReader in(out.data());
  copy->onDeserialize(in, {});
  EXPECT_FALSE(copy->mesh->enabled());
  EXPECT_TRUE(copy->gameObject().template getComponent<BoxCollider>()->isTrigger());
}

// The owner's renderer is never disabled and its box never made a trigger here. The writer has to
// count an inactive object as not shown and a disabled box as passable, or a late joiner would see
// and stand on something that is broken for everyone else.
TYPED_TEST(ShownAndPassableStreamTest, ABrokenObjectReachesALateJoinerHiddenAndPassable) {
  TypeParam* owner = this->make("Owner");
  TypeParam* lateJoiner = this->make("LateJoiner");
  this->app.step();
  owner->mesh->gameObject().setActive(false);  // as a panel a player lands on hides itself
  owner->gameObject().template getComponent<BoxCollider>()->setEnabled(false);
  net::StreamWriter out;
  owner->onSerialize(out);
  net::StreamReader in(out.data());
  lateJoiner->onDeserialize(in, {});
  EXPECT_FALSE(lateJoiner->mesh->enabled());
  EXPECT_TRUE(lateJoiner->gameObject().template getComponent<BoxCollider>()->isTrigger()) << "no floor left";
}

// ---- glass ------------------------------------------------------------------------------

class GlassTest : public PhysicsFixture {
 protected:
  /// A room of `pairs` pairs of panels, each panel with its solid box and its volume.
  mod_glassroom* room(int pairs) {
    auto batch = app.batch();
    GameObject* root = app.createObject("GlassRoom");
    auto* r = root->addComponent<mod_glassroom>();
    for (int i = 0; i < pairs; ++i) {
      GameObject* pair = app.createObject("Pair" + std::to_string(i), root);
      for (int side = 0; side < 2; ++side) {
        // The order of creation matters: Left is child 0 and Right is child 1, the indices that
        // patterns and fakes() work with.
        GameObject* panel = app.createObject(side ? "Right" : "Left", pair);
        panel->transform().setPosition(Vec3(side ? 2.0f : -2.0f, 0, 4.0f * i));
        panel->addComponent<BoxCollider>(Vec3(3, 0.3f, 3));
        // The solid floor reaches 0.15 above the panel's centre, while the volume added next
        // reaches 0.9, so someone falling meets the volume first.
        panel->addComponent<BoxCollider>(Vec3(3, 1.0f, 3))->setCenter(Vec3(0, 0.4f, 0));
        // Picks the box added last. The first must stay solid, since the panel test takes front()
        // as the floor.
        panel->getComponents<BoxCollider>().back()->setTrigger(true);
        panel->addComponent<Renderer>();
        panel->addComponent<desactive_enterTrigger>();
      }
      r->group_glass.push_back(pair);
    }
    return r;
  }
  // Writes the child index of each fake panel in pair order, so with one fake per pair the result
  // has one digit per pair.
  static std::string fakes(const mod_glassroom& r) {
    std::string out;
    for (auto& pair : r.group_glass)
      for (size_t child = 0; child < 2; ++child)
        if (pair->transform().child(child)->getComponent<desactive_enterTrigger>()->desactive) out += std::to_string(child);
    return out;
  }
  // Hands the room a stream holding just this text, as if it had come from the device that drew
  // the pattern.
  static void receive(mod_glassroom& r, const std::string& pattern) {
    net::StreamWriter w;
    w.write(pattern);
    net::StreamReader in(w.data());
    r.onDeserialize(in, {});
  }
};

TEST_F(GlassTest, PatternMarksOneFakePanelPerPairAndALatePatternIsIgnored) {
  mod_glassroom* r = room(5);
  receive(*r, "");
  EXPECT_FALSE(r->active) << "an empty value leaves the room unapplied";
  receive(*r, "0@1@1@0@1");
  EXPECT_TRUE(r->active);
  // The digits 0, 1, 1, 0, 1 make children 1, 0, 0, 1, 0 fake.
  EXPECT_EQ(fakes(*r), "10010") << "digit 1: child 0 is fake; otherwise child 1";
  EXPECT_TRUE(app.log().contains("enviei desactive glass"));
  // Applied, this would give 00000; a room that is already active keeps its first pattern, so
  // panels cannot change under the players.
  receive(*r, "1@1@1@1@1");
  EXPECT_EQ(fakes(*r), "10010");
  // In pair 0 child 1 is the fake, so the real panel is child 0.
  EXPECT_EQ(r->realPanel(0), r->group_glass[0]->transform().child(0));

  mod_glassroom* fromAbsent = room(2);
  receive(*fromAbsent, "@1@0");
  // Digit 1 makes child 0 of the first pair fake and digit 0 makes child 1 of the second fake;
  // counting the empty element would shift both by one pair.
  EXPECT_EQ(fakes(*fromAbsent), "01") << "the empty first element is skipped";
}

TEST_F(GlassTest, MasterDrawsOneDigitPerPairJoinedByAt) {
  mod_glassroom* r = room(5);
  r->buildPattern();
  // Five digits and four separators make nine characters, with the digits at even positions.
  ASSERT_EQ(r->num_sort.size(), 9u);
  for (size_t i = 0; i < r->num_sort.size(); ++i)
    EXPECT_TRUE(i % 2 ? r->num_sort[i] == '@' : (r->num_sort[i] == '0' || r->num_sort[i] == '1')) << r->num_sort;
  std::string expected;
  // The digits are random, so the expected fakes are worked out from the drawn ones. It also shows
  // that drawing marks the master's own panels, with no stream received.
  for (size_t i = 0; i < 5; ++i) expected += r->num[i] == "1" ? '0' : '1';
  EXPECT_EQ(fakes(*r), expected);
}

struct GlassTouch {
  const char* name;
  bool fake;
  const char* tag;
  bool breaks;
};

class GlassPanelTest : public GlassTest, public ::testing::WithParamInterface<GlassTouch> {};

TEST_P(GlassPanelTest, OnlyAFakePanelBreaksAndOnlyUnderAPlayer) {
  mod_glassroom* r = room(1);
  GameObject* panel = r->group_glass[0]->transform().child(0);
  // Sets the mark directly, so the panel is tested without any pattern.
  panel->getComponent<desactive_enterTrigger>()->desactive = GetParam().fake;
  GameObject* faller = ball("Faller", Vec3(-2, 1.0f, 0), 0.4f);
  faller->setTag(GetParam().tag);
  run(1.0);
  // A broken panel may have switched off its whole object or only its renderer, and either counts.
  bool broken = !panel->activeSelf() || !panel->getComponent<Renderer>()->enabled();
  EXPECT_EQ(broken, GetParam().breaks);
  EXPECT_EQ(panel->getComponents<BoxCollider>().front()->enabled(), !GetParam().breaks);
  // On a whole panel the ball comes to rest near y 0.55; with the floor gone, one second of
  // falling takes it well below −1.
  EXPECT_EQ(faller->transform().position().y < -1.0f, GetParam().breaks) << "the floor goes from under the player";
}

INSTANTIATE_TEST_SUITE_P(Touches, GlassPanelTest,
                         ::testing::Values(GlassTouch{"FakeUnderPlayer", true, "Player", true},
                                           GlassTouch{"FakeUnderOther", true, "Untagged", false},
                                           GlassTouch{"RealUnderPlayer", false, "Player", false},
                                           GlassTouch{"RealUnderOther", false, "Hit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::testing
