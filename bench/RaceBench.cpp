// The whole ranked race of three bot devices on virtual time, from the first connection to
// every device back in "__Loby": meeting in the room, the countdown, the race, each member's
// result, the first place settled by the room-server core, the clock running out, the
// end-of-match panel and leaving. Wall and CPU time, and how many times faster than real time.
#include <benchmark/benchmark.h>

#include "VirtualTimeRun.h"
#include "match/MatchGame.h"  // tests/match

namespace tarrow::testing {
namespace {

void BM_ThreeDeviceRankedRace(benchmark::State& state) {
  for (auto _ : state) {
    VirtualTimeRun run;
    MatchGame game;
    for (const char* name : {"Ana", "Bia", "Caio"}) game.addPlayer(name, true);
    double simStart = game.sim.now();
    bool ok = game.startMatch(roomkinds::rankead, "JungleTraining") && game.sim.runUntil([&] {
      for (App* d : game.devices)
        if (!MatchGame::shown(MatchGame::sceneOf(*d)->canvas_playerWin)) return false;
      return true;
    }, 200.0);
    if (ok)
      for (App* d : game.devices) MatchGame::sceneOf(*d)->VoltarAoLoby();
    if (!ok || !game.everyoneInLobby(20.0)) {
      state.SkipWithError("the race did not reach every device's lobby");
      return;
    }
    run.report(state, game.sim.now() - simStart);
  }
}
BENCHMARK(BM_ThreeDeviceRankedRace)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarrow::testing
