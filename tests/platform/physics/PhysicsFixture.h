#pragma once
// A small physics scene on virtual time: builders for floors, bodies and volumes, and a
// component that records every trigger and contact hook it receives.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace tarrow::testing {

/// Records hooks as "trigger-enter Other", "collision-exit Other"; stays are only counted.
struct EventRecorder : Component {
  std::vector<std::string> events;
  std::vector<Collision> collisionEnters;
  int triggerStays = 0;
  int collisionStays = 0;

  void OnTriggerEnter(Collider& other) override { events.push_back("trigger-enter " + other.gameObject().name()); }
  void OnTriggerStay(Collider&) override { ++triggerStays; }
  void OnTriggerExit(Collider& other) override { events.push_back("trigger-exit " + other.gameObject().name()); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("collision-enter " + c.gameObject->name());
    collisionEnters.push_back(c);
  }
  void OnCollisionStay(const Collision&) override { ++collisionStays; }
  void OnCollisionExit(const Collision& c) override { events.push_back("collision-exit " + c.gameObject->name()); }

  long count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  App app;

  PhysicsWorld& world() { return PhysicsWorld::of(app); }

  /// A static box whose top face is at top.y, centred on top.x/top.z.
  GameObject* floorBox(const std::string& name, const Vec3& top, const Vec3& size = Vec3(20, 1, 20)) {
    GameObject* o = app.createObject(name);
    o->transform().setPosition(top - Vec3(0, size.y / 2, 0));
    o->addComponent<BoxCollider>(size);
    return o;
  }

  GameObject* volume(const std::string& name, const Vec3& centre, const Vec3& size) {
    GameObject* o = app.createObject(name);
    o->transform().setPosition(centre);
    o->addComponent<BoxCollider>(size)->setTrigger(true);
    return o;
  }

  GameObject* ball(const std::string& name, const Vec3& position, float radius = 0.5f) {
    GameObject* o = app.createObject(name);
    o->transform().setPosition(position);
    o->addComponent<SphereCollider>(radius);
    o->addComponent<Rigidbody>();
    return o;
  }

  void run(double seconds) { app.runFor(seconds); }
};

}  // namespace tarrow::testing
