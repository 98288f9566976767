// A course's hazards under load: 8 bot devices play a shipped course for 60 s of match clock
// with every hazard moving, and again with the hazards taken out after the course loaded.
// Reported: the wall time of one frame of one device (all 8 devices' frames ÷ 8), and the
// fixed-step share of device 0's frames (FixedUpdate, physics step, contact events).
#include <chrono>

#include <benchmark/benchmark.h>

#include "course/battleRoyale.h"
#include "course/moveLava.h"
#include "match/MatchTable.h"  // tests/match

namespace tarrow::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// The course as it would be without its obstacles: the hazard objects gone, the arena and
/// lava rules off, the pools empty.
void stripHazards(App& app) {
  if (GameObject* hazards = app.find("Hazards")) app.destroyImmediate(hazards);
  for (auto* c : app.findObjectsOfType<battleRoyale>()) app.destroy(c);
  for (auto* c : app.findObjectsOfType<moveLava>()) app.destroy(c);
  auto* manager = AsteroidsGameManager::Instance(app);
  for (auto* pool : {&manager->objectPool, &manager->ladderPool}) {
    for (auto& o : *pool)
      if (o) o->setActive(false);
    pool->clear();
  }
}

void BM_CourseFrame(benchmark::State& state, const std::string& course, bool hazards) {
  for (auto _ : state) {
    MatchTable table;
    for (int i = 0; i < 8; ++i) table.addDevice("Bot" + std::to_string(i), true);
    int entry = MatchTable::customIndex(*table.devices[0], course);
    bool ok = entry >= 0 && table.meetInRoom(roomkinds::custom, entry) && table.loadCourse(course);
    if (ok && !hazards)
      for (App* d : table.devices) stripHazards(*d);
    ok = ok && table.sim.runUntil([&] { return table.everyoneHasPlayers(8); }, 10.0);
    if (!ok) {
      state.SkipWithError("the devices did not get into the match");
      return;
    }
    App& first = *table.devices[0];
    Clock::time_point mark;
    double fixedSeconds = 0.0;
    first.addHook(FramePhase::NetworkReceive, [&] { mark = Clock::now(); });
    first.addHook(FramePhase::PhysicsStep, [&] {
      auto now = Clock::now();
      fixedSeconds += std::chrono::duration<double>(now - mark).count();
      mark = now;
    });
    int frames = 0;
    auto start = Clock::now();
    double until = table.sim.now() + 60.0;
    while (table.sim.now() < until) {
      table.sim.step();
      ++frames;
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["frame_us_per_device"] = wall / frames / 8 * 1e6;
    state.counters["fixed_step_us_device0"] = fixedSeconds / frames * 1e6;
    state.counters["frames"] = frames;
  }
}

BENCHMARK_CAPTURE(BM_CourseFrame, BattleIce_hazards, std::string("BattleIce"), true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CourseFrame, BattleIce_bare, std::string("BattleIce"), false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CourseFrame, JungleAdventure_hazards, std::string("JungleAdventure"), true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CourseFrame, JungleAdventure_bare, std::string("JungleAdventure"), false)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarrow::testing
