// Cost of one physics step of a busy course: 8 running characters, static boxes (floor
// tiles and obstacles) and kinematic boxes that travel like the course's moving blocks.
#include <cmath>

#include <benchmark/benchmark.h>

#include "platform/engine/App.h"
#include "platform/kit/CharacterActor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {
namespace {

struct Course {
  App app;
  std::vector<GameObject*> movers;
  std::vector<CharacterActor*> runners;

  Course(int staticBoxes, int movingBoxes) {
    for (int i = 0; i < staticBoxes; ++i) {
      GameObject* box = app.createObject("Tile");
      box->transform().setPosition(Vec3((i % 20) * 4.0f, (i % 3 == 0) ? 0.5f : -0.5f, (i / 20) * 4.0f));
      box->addComponent<BoxCollider>(Vec3(4, 1, 4));
    }
    for (int i = 0; i < movingBoxes; ++i) {
      GameObject* box = app.createObject("Block");
      box->transform().setPosition(Vec3((i % 20) * 4.0f, 1.5f, (i / 20) * 4.0f + 2));
      box->addComponent<BoxCollider>(Vec3(1.5f));
      box->addComponent<Rigidbody>()->setKinematic(true);
      movers.push_back(box);
    }
    for (int i = 0; i < 8; ++i) {
      GameObject* runner = app.createObject("Runner");
      runner->transform().setPosition(Vec3(2.0f + i * 4.0f, 2, 1));
      auto* actor = runner->addComponent<CharacterActor>();
      actor->setMoveDirection(Vec3(0.3f, 0, 1));
      runners.push_back(actor);
    }
    app.runFor(1.0);  // everything joined the world and landed
  }

  void step(int n) {
    for (GameObject* box : movers) box->transform().translate(Vec3(std::sin(n * 0.05f) * 0.05f, 0, 0));
    for (CharacterActor* actor : runners) actor->setMoveDirection(Vec3(std::sin(n * 0.01f), 0, std::cos(n * 0.01f)));
    // One fixed step as the frame loop runs it: FixedUpdate (the actors), then physics.
    app.world().runFixedUpdate();
    PhysicsWorld::of(app).step();
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Course course(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int n = 0;
  for (auto _ : state) course.step(++n);
  state.counters["colliders"] = static_cast<double>(PhysicsWorld::of(course.app).colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Args({200, 100})->Args({400, 200})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarrow
