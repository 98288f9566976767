// What the local party of `tarrow play` adds to each frame of the window: the bot devices'
// own frames and their drivers, stepped in the window's loop. The bots fill ranked rooms of
// three on FireTower against the embedded backend and room server, on real time as in the
// program; the figure is the CPU time of one PlayBots::step() while every bot races.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "app/LocalServers.h"
#include "app/PlayCommand.h"
#include "fixtures/TempFolder.h"
#include "match/AsteroidsGameManager.h"
#include "match/Player_NetConfig.h"
#include "platform/net/NetworkView.h"

namespace tarrow {
namespace {

void BM_PlayBotsRacing(benchmark::State& state) {
  test::TempFolder folder("play-bench");
  app::LocalServers servers;
  if (std::string error = servers.start(folder.path); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  int count = static_cast<int>(state.range(0));
  app::PlayBots bots({.stateFolder = folder.path, .backendUrl = servers.backendUrl(),
                      .roomsAddress = servers.roomsAddress(), .time = TimeMode::Real},
                     count, "FireTower");
  auto frame = [&] {
    auto began = std::chrono::steady_clock::now();
    bots.step();
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    bots.device(0).clock().waitForNextFrame();
    return spent;
  };
  auto racing = [&] {
    for (size_t i = 0; i < bots.drivers().size(); ++i) {
      auto* game = AsteroidsGameManager::Instance(bots.device(i));
      if (bots.drivers()[i]->phase() != app::BotPhase::Match || !game) return false;
    }
    return true;
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!racing() && std::chrono::steady_clock::now() < end) frame();
  if (!racing()) {
    state.SkipWithError("the bots' rooms did not start their matches");
    return;
  }
  auto ownRunner = [&]() -> Player_NetConfig* {
    for (auto* p : bots.device(0).findObjectsOfType<Player_NetConfig>())
      if (p->pv && p->pv->isMine()) return p;
    return nullptr;
  };
  // Past the countdown: the runners are on the course.
  while (!ownRunner() && std::chrono::steady_clock::now() < end) frame();
  for (int i = 0; i < 120; ++i) frame();
  Player_NetConfig* runner = ownRunner();
  Vec3 from = runner ? runner->transform().position() : Vec3(0);
  for (auto _ : state) state.SetIterationTime(frame());
  state.counters["bots"] = count;
  // How far the first bot's runner went while measured: the runners were really racing.
  state.counters["metres_run"] = runner && ownRunner() == runner ? glm::length(runner->transform().position() - from) : -1;
  state.counters["still_racing"] = racing();
}
BENCHMARK(BM_PlayBotsRacing)->Arg(3)->Arg(6)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarrow
