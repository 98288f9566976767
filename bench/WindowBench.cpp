// Frames of the desktop window under a private Xvfb (Mesa llvmpipe): the obstacle course with
// eight players, its HUD and on-screen controls. Reports the frame's CPU time up to the swap
// (events, input, the App's frame, drawing submitted), the whole frame with the software
// rasteriser's swap, and the draw calls per frame.
#include <benchmark/benchmark.h>

#include "fixtures/ObstacleCourse.h"
#include "fixtures/VirtualDisplay.h"
#include "platform/render/DesktopShell.h"

namespace tarrow {
namespace {

void BM_CourseFrame(benchmark::State& state) {
  const auto& display = test::VirtualDisplay::shared();
  if (display.name().empty()) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  App app(AppOptions{.device = "bench"});
  render::DesktopShell shell(app);
  if (std::string error = shell.open({.width = 1280, .height = 720}); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  test::buildObstacleCourse(app, static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) shell.frame();  // shaders compiled, fonts uploaded, players landed
  double cpu = 0;
  int sceneCalls = 0, interfaceCalls = 0;
  for (auto _ : state) {
    shell.frame();
    cpu += shell.stats().cpuMilliseconds;
    sceneCalls = shell.stats().sceneDrawCalls;
    interfaceCalls = shell.stats().interfaceDrawCalls;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["scene_draws"] = sceneCalls;
  state.counters["ui_draws"] = interfaceCalls;
}
BENCHMARK(BM_CourseFrame)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarrow
