// Per-frame cost of the engine loop with N live components, and the wall time of a whole
// 180-second match on virtual time.
#include <benchmark/benchmark.h>

#include "platform/engine/App.h"

namespace {

using namespace tarrow;

struct Spinner : Component {
  float angle = 0.0f;
  void FixedUpdate() override { angle += 0.1f; }
  void Update() override { transform().setLocalRotation(maths::fromEuler({0, angle, 0})); }
};

struct Ticker : Component {
  int ticks = 0;
  void Start() override { invokeRepeating("tick", 0.5, 0.5, [this] { ++ticks; }); }
};

void populate(App& app, int components) {
  auto b = app.batch();
  for (int i = 0; i < components; ++i) {
    GameObject* o = app.createObject("o" + std::to_string(i));
    o->addComponent<Spinner>();
    if (i % 10 == 0) o->addComponent<Ticker>();
  }
}

void BM_FrameWithComponents(benchmark::State& state) {
  App app;
  populate(app, static_cast<int>(state.range(0)));
  app.step();
  for (auto _ : state) app.step();
  state.counters["components"] = static_cast<double>(app.world().componentCount());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithComponents)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_VirtualMatch180s(benchmark::State& state) {
  for (auto _ : state) {
    App app;
    populate(app, static_cast<int>(state.range(0)));
    app.runFor(180.0);
    benchmark::DoNotOptimize(app.time());
  }
}
BENCHMARK(BM_VirtualMatch180s)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Replacing a scene of N objects (with children) by an empty one: the cost of a scene change.
void BM_SceneReplace(benchmark::State& state) {
  App app;
  const int n = static_cast<int>(state.range(0));
  app.scenes().add("full", [n](App& a) {
    for (int i = 0; i < n; ++i) {
      GameObject* o = a.createObject("row");
      o->addComponent<Spinner>();
      a.createObject("label", o)->addComponent<Spinner>();
    }
  });
  app.scenes().add("empty", [](App&) {});
  for (auto _ : state) {
    state.PauseTiming();
    app.scenes().load("full");
    state.ResumeTiming();
    app.scenes().load("empty");
  }
}
BENCHMARK(BM_SceneReplace)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
