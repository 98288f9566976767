// Ranked matchmaking at scale: 64 devices on the menu scene press ranked one after another
// (every 0.15 s of game time, 25 ms one-way latency) and match into rooms of 3 over
// loopback on virtual time; the run ends when every full room has loaded its course.
//   wall and CPU time per run: the whole run, all devices and the server in one thread;
//   server_us_per_room: CPU time the room server core spent, per matched room.
#include <ctime>

#include <benchmark/benchmark.h>

#include "lobby/Catalogue.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/net/RoomClient.h"
#include "scenes/LobyScene.h"
#include "server/rooms/Simulation.h"

using namespace tarrow;

namespace {

constexpr int kDevices = 64;
constexpr int kRoomSize = 3;
constexpr double kPressEverySeconds = 0.15;
constexpr double kLatencySeconds = 0.025;
constexpr int kFramesPerSecond = 60;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

App& addDevice(rooms::Simulation& sim, int i) {
  AppOptions o;
  o.seed = 1000 + i;
  o.config.set("backend.url", "http://127.0.0.1:1/seg/cod/");
  App& app = sim.addApp("d" + std::to_string(i), o);
  app.log().setCapacity(200);
  app.settings().setString("name", "player" + std::to_string(i));
  app.settings().setString("servidor", "sa");
  app.settings().setInt("maxconneciton", 1000);
  registerLobyScene(app);
  for (const ModGame& m : app.shared<Catalogue>().courses())
    if (!app.scenes().has(m.NameScene)) app.scenes().add(m.NameScene, [](App&) {});
  app.scenes().load(kLobySceneName);
  return app;
}

void BM_RankedMatchmaking(benchmark::State& state) {
  double serverCpu = 0;
  int matchedRooms = 0;
  double virtualSeconds = 0;
  for (auto _ : state) {
    rooms::SimulationOptions options;
    options.latencySeconds = kLatencySeconds;
    options.framesPerSecond = kFramesPerSecond;
    options.limits.maxClients = kDevices + 8;
    rooms::Simulation sim(options);
    std::vector<App*> apps;
    for (int i = 0; i < kDevices; ++i) apps.push_back(&addDevice(sim, i));

    const int expected = (kDevices / kRoomSize) * kRoomSize;
    double now = 0;
    int pressed = 0;
    int loaded = 0;
    while (loaded < expected && now < 120.0) {
      now += 1.0 / kFramesPerSecond;
      sim.host().setNow(now);
      while (pressed < kDevices && now >= 1.0 + pressed * kPressEverySeconds) {
        App& app = *apps[pressed];
        if (auto* lobby = app.findObjectOfType<LobbyMainPanel>(); lobby && app.shared<net::RoomClient>().inLobby()) {
          lobby->OnJoinRandomRoomButtonClicked();
          ++pressed;
        } else {
          break;  // not connected yet: press on a later frame
        }
      }
      for (App* app : apps) app->step();
      double before = threadCpuSeconds();
      sim.host().pump();
      serverCpu += threadCpuSeconds() - before;
      loaded = 0;
      for (App* app : apps) loaded += app->scenes().activeName() != kLobySceneName;
    }
    if (loaded < expected) state.SkipWithError("not every full room loaded its course");
    matchedRooms += loaded / kRoomSize;
    virtualSeconds += now;
  }
  state.counters["rooms"] = benchmark::Counter(matchedRooms, benchmark::Counter::kAvgIterations);
  state.counters["game_seconds"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
  state.counters["server_us_per_room"] = matchedRooms ? serverCpu * 1e6 / matchedRooms : 0;
}
BENCHMARK(BM_RankedMatchmaking)->Unit(benchmark::kMillisecond);

}  // namespace
