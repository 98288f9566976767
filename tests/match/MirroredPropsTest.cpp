// Course props mirrored from the master to the other devices of a match: crates the master's
// physics runs (NetworkLocomotion) and balls that send only their changes (MoveNetwork).
#include "MatchTable.h"

#include <gtest/gtest.h>

#include "course/MovableObs.h"
#include "match/MoveNetwork.h"
#include "match/NetworkLocomotion.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow::testing {
namespace {

class MirroredPropsTest : public ::testing::Test, public MatchTable {};

TEST_F(MirroredPropsTest, WhatTheMastersPhysicsMovesEveryDeviceSees) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(2));  // custom entry 2: the training field and its props
  ASSERT_TRUE(room(ana).isMasterClient());
  sim.runFor(1.0);
  auto body = [](App& app, const std::string& name) { return app.find("Props/" + name)->getComponent<Rigidbody>(); };
  EXPECT_FALSE(body(ana, "PropCrate0")->isKinematic()) << "the master runs the crate's physics";
  EXPECT_TRUE(body(bia, "PropCrate0")->isKinematic()) << "the others only follow it";

  // The master shoves a crate and a ball. The rolling ball is followed about one latency
  // behind; the crate comes to rest and its copy closes in on it.
  Rigidbody* crate = body(ana, "PropCrate0");
  Rigidbody* ball = body(ana, "PropBall0");
  Vec3 crateFrom = crate->position(), ballFrom = ball->position();
  crate->setVelocity(Vec3(6.0f, 0.0f, 0.0f));
  ball->setVelocity(Vec3(2.0f, 0.0f, 0.0f));
  sim.runFor(2.0);
  EXPECT_GT(glm::distance(ball->position(), ballFrom), 2.0f);
  EXPECT_LT(glm::distance(body(bia, "PropBall0")->position(), ball->position()), 0.6f) << "a rolling ball on Bia's device";
  EXPECT_FALSE(bia.find("Props/PropBall0")->getComponent<MoveNetwork>()->m_InitialSync);
  sim.runFor(10.0);
  EXPECT_GT(glm::distance(crate->position(), crateFrom), 1.0f);
  EXPECT_LT(glm::distance(body(bia, "PropCrate0")->position(), crate->position()), 0.15f) << "the crate at rest";
  EXPECT_LT(glm::distance(body(bia, "PropBall1")->position(), body(ana, "PropBall1")->position()), 0.1f)
      << "a ball nobody touched stays put everywhere, within the stream's 16-bit steps";
}

TEST_F(MirroredPropsTest, TheOwnerShowsOrHidesAMirroredObjectEverywhereAnotherMemberCannot) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(2));
  ASSERT_TRUE(room(ana).isMasterClient()) << "the master owns the course's props";
  GameObject* anas = ana.find("Props/PropBall1");
  GameObject* bias = bia.find("Props/PropBall1");
  for (bool shown : {false, true}) {
    anas->getComponent<net::NetworkView>()->call("SetActiveRPC", net::CallTarget::All, shown);
    sim.runFor(0.3);
    EXPECT_EQ(anas->activeSelf(), shown) << "a hidden object still hears the call";
    EXPECT_EQ(bias->activeSelf(), shown);
  }
  bias->getComponent<net::NetworkView>()->call("SetActiveRPC", net::CallTarget::All, false);
  sim.runFor(0.3);
  EXPECT_TRUE(anas->activeSelf());
  EXPECT_TRUE(bias->activeSelf()) << "not even on the sender's own device";
  EXPECT_TRUE(bia.log().contains("only the owner makes it"));
}

TEST_F(MirroredPropsTest, AShuttleRunsOnTheMasterAndGlidesEverywhereElse) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(7));  // custom entry 7: the qualification course
  GameObject* master = ana.find("Props/Shuttle0");
  GameObject* follower = bia.find("Props/Shuttle0");
  auto* motor = master->getComponent<MovableObs>();
  EXPECT_TRUE(motor->enabled()) << "the master runs the shuttle";
  EXPECT_FALSE(follower->getComponent<MovableObs>()->enabled()) << "the others only follow it";
  // Over one out-and-back the follower travels more than half of the 6 units (it cuts the
  // turns short). It glides with a factor of
  // its gap × frame time, so at 2 units/s it trails by about √2 units.
  float lowest = 1e9f, highest = -1e9f, widestGap = 0.0f;
  for (int i = 0; i < 60; ++i) {
    sim.runFor(0.1);
    float z = follower->transform().position().z;
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
    widestGap = std::max(widestGap, glm::distance(follower->transform().position(), master->transform().position()));
  }
  EXPECT_GT(highest - lowest, 3.0f);
  EXPECT_LT(widestGap, 2.0f);
}

/// A behaviour that only the master should run.
struct MasterOnly : Component {};

TEST_F(MirroredPropsTest, TheMasterKeepsThePropsBehavioursOnUnlessToldToLeaveThem) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ASSERT_TRUE(playCustom(2));
  struct Case {
    App* app;
    bool mastClientStart;
    bool onAfterAFrame;
  } cases[] = {{&ana, false, true}, {&ana, true, false}, {&bia, false, false}};
  for (const Case& c : cases) {
    GameObject* crate = c.app->find("Props/PropCrate1");
    auto* loco = crate->getComponent<NetworkLocomotion>();
    auto* script = crate->addComponent<MasterOnly>();
    loco->scripts.push_back(script);
    loco->mastClientStart = c.mastClientStart;
    script->setEnabled(false);  // something else switched it off
    sim.runFor(0.1);
    EXPECT_EQ(script->enabled(), c.onAfterAFrame) << c.app->device() << " mastClientStart " << c.mastClientStart;
    loco->scripts.clear();
  }
}

}  // namespace
}  // namespace tarrow::testing
