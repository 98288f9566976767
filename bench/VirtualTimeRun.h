#pragma once
// Measures a run on virtual time: the wall and CPU time it took and how many times faster
// than real time the simulated seconds went, written as the benchmark's counters.
#include <chrono>
#include <ctime>

#include <benchmark/benchmark.h>

namespace tarrow::testing {

class VirtualTimeRun {
 public:
  VirtualTimeRun() : wallStart_(std::chrono::steady_clock::now()), cpuStart_(std::clock()) {}

  void report(benchmark::State& state, double simulatedSeconds) const {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    double cpu = double(std::clock() - cpuStart_) / CLOCKS_PER_SEC;
    state.counters["simulated_s"] = simulatedSeconds;
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    state.counters["x_real_time"] = simulatedSeconds / wall;
    state.counters["x_real_time_cpu"] = simulatedSeconds / cpu;
  }

 private:
  std::chrono::steady_clock::time_point wallStart_;
  std::clock_t cpuStart_;
};

}  // namespace tarrow::testing
