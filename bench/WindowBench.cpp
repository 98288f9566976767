// Frames of the desktop window under a private Xvfb (Mesa llvmpipe). The busiest course
// (FallGlass, the largest course file) with eight players (one person, seven bots) on the
// simulation's clock, and the obstacle course of platform objects with its HUD and on-screen
// controls. Reports the frame's CPU time up to the swap (events, input, the frame of every
// device, drawing submitted), the whole frame with the software rasteriser's swap, and the
// draw calls per frame. The menu of a returning player against the local party's servers
// (its header, the main screen and the pop-ups it opens on) is measured the same way.
#include <benchmark/benchmark.h>

#include "app/ClientDevice.h"
#include "app/LocalServers.h"
#include "fixtures/FindObject.h"
#include "fixtures/ReturningPlayer.h"
#include "fixtures/TempFolder.h"
#include "scenes/LobyScene.h"
#include "server/backend/BackendStore.h"

#include "fixtures/ObstacleCourse.h"
#include "fixtures/VirtualDisplay.h"
#include "match/MatchTable.h"
#include "platform/render/DesktopShell.h"

namespace tarrow {
namespace {

bool haveDisplay(benchmark::State& state) {
  const auto& display = test::VirtualDisplay::shared();
  if (display.name().empty()) state.SkipWithError(display.error().c_str());
  return !display.name().empty();
}

void report(benchmark::State& state, double cpuSum, const render::FrameStats& last) {
  state.counters["cpu_ms"] = cpuSum / static_cast<double>(state.iterations());
  state.counters["scene_draws"] = last.sceneDrawCalls;
  state.counters["ui_draws"] = last.interfaceDrawCalls;
}

void BM_BusiestCourseEightPlayers(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  testing::MatchTable table;
  App& me = table.addDevice("Voce");
  for (int i = 1; i < 8; ++i) table.addDevice("Bot" + std::to_string(i), true);
  render::DesktopShell shell(me);
  if (std::string error = shell.open({.width = 1280, .height = 720}); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  int entry = testing::MatchTable::customIndex(me, "FallGlass");
  if (entry < 0 || !table.playCustom(entry, 8)) {
    state.SkipWithError("the match did not start");
    return;
  }
  auto frame = [&] {
    shell.beginFrame();
    table.sim.step();
    shell.endFrame();
  };
  for (int i = 0; i < 60; ++i) frame();  // everyone has landed and is racing
  double cpu = 0;
  for (auto _ : state) {
    frame();
    cpu += shell.stats().cpuMilliseconds;
  }
  report(state, cpu, shell.stats());
}
BENCHMARK(BM_BusiestCourseEightPlayers)->Unit(benchmark::kMillisecond);

void BM_ObstacleCourseFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  App app(AppOptions{.device = "bench"});
  render::DesktopShell shell(app);
  if (std::string error = shell.open({.width = 1280, .height = 720}); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  test::buildObstacleCourse(app, static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) shell.frame();  // shaders compiled, fonts uploaded, players landed
  double cpu = 0;
  for (auto _ : state) {
    shell.frame();
    cpu += shell.stats().cpuMilliseconds;
  }
  report(state, cpu, shell.stats());
}
BENCHMARK(BM_ObstacleCourseFrame)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  test::TempFolder folder{"bench-menu"};
  app::LocalServers servers;
  if (std::string error = servers.start(folder.path); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  servers.accounts().createAccount("A1B2C3", "Bia");
  auto device = app::makeClientDevice({.device = "bench", .stateFolder = folder.path,
                                       .backendUrl = servers.backendUrl(), .roomsAddress = servers.roomsAddress(),
                                       .time = TimeMode::Virtual, .echoLog = false});
  test::storeReturningPlayer(device->settings(), "A1B2C3", "Bia");
  {
    render::DesktopShell shell(*device);
    if (std::string error = shell.open({.width = 1280, .height = 720}); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    device->scenes().load(kLobySceneName);
    GameObject* menu = nullptr;
    for (int i = 0; i < 600 && !(menu && menu->activeInHierarchy()); ++i) {
      shell.frame();
      menu = test::findAnywhere(*device, "Canvas/Menu");
    }
    if (!menu || !menu->activeInHierarchy()) {
      state.SkipWithError("the menu did not open");
      return;
    }
    for (int i = 0; i < 30; ++i) shell.frame();
    double cpu = 0;
    for (auto _ : state) {
      shell.frame();
      cpu += shell.stats().cpuMilliseconds;
    }
    report(state, cpu, shell.stats());
  }
  app::shutDownDevice(*device);
  servers.stop();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarrow
