// The local party on virtual time (8 bot devices, 10 matches each: wall time and matches per
// CPU second), and `tarrow bots` load: 256 devices on real time against a tarrow-backend and
// a tarrow-rooms process (matches per minute, the servers' CPU).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

#include "app/Party.h"
#include "lobby/RoomKinds.h"
#include "fixtures/Programs.h"

namespace {

namespace fs = std::filesystem;
using namespace tarrow;

// Only builds the path; nothing is created here. The random suffix keeps runs from sharing state,
// and callers remove the folder once they have their figures.
fs::path scratch(const std::string& label) {
  std::random_device rd;
  return fs::temp_directory_path() / ("tarrow-bench-" + label + "-" + std::to_string(rd()));
}

// User plus system time of all threads of this process since it started, so a caller measures a
// stretch by subtracting two readings.
double processCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Counts a match once for each device in it: a ranked room of three adds 3 here but 1 in
// roomMatches.
int deviceMatches(const app::PartyReport& report) {
  int n = 0;
  for (const auto& d : report.devices) n += static_cast<int>(d.matches.size());
  return n;
}

/// Matches played, counting a room once: ranked rooms hold three, duels two.
double roomMatches(const app::PartyReport& report) {
  double rooms = 0;
  for (const auto& d : report.devices) {
    // Each device adds its share of a room, so three ranked devices with 10 matches each add 10/3
    // apiece, 10 rooms in all. Every mode other than Duel is divided by the ranked size.
    const int size = d.mode == app::RoomMode::Duel ? roomkinds::x1.maxPlayers : roomkinds::rankead.maxPlayers;
    rooms += static_cast<double>(d.matches.size()) / size;
  }
  return rooms;
}

void BM_PartyVirtualTime(benchmark::State& state) {
  for (auto _ : state) {
    fs::path folder = scratch("party");
    app::PartyOptions o{.bots = 8, .matches = 10, .seed = 1, .stateFolder = folder};
    double cpu = processCpuSeconds();
    auto started = std::chrono::steady_clock::now();
    app::PartyReport report = app::runParty(o, {});
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Until here cpu held the starting reading; from here on it is the CPU time the party used.
    cpu = processCpuSeconds() - cpu;
    if (!report.ok()) state.SkipWithError("the party failed");
    const double rooms = roomMatches(report);
    state.counters["wall_s"] = wall;
    state.counters["game_s"] = report.seconds;
    state.counters["room_matches"] = rooms;
    state.counters["matches_per_cpu_s"] = rooms / cpu;
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_PartyVirtualTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// CPU seconds a process has used so far.
double cpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The program name, in parentheses, may itself hold spaces or brackets, so fields are counted
  // from the last ')'. Adding 2 steps over it and the space after it, to the state field.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  // The kernel reports these times in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_BotsLoad(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fs::path folder = scratch("bots");
    // The backend's database file goes straight into this folder, and SQLite does not create
    // missing directories.
    fs::create_directories(folder);
    // Every device connects from this one address: lift the per-address caps that guard a
    // deployment against one flooding client.
    setenv("TARROW_ROOMS_LIMITS_MAXCONNECTIONSPERADDRESS", "100000", 1);
    // Set before the servers start, since a process receives its environment at launch.
    setenv("TARROW_BACKENDSERVER_HTTP_CONNECTIONSPERADDRESS", "100000", 1);
    // Port 0 lets the system pick a free port, so the address to connect to is known only from
    // what the program announces.
    test::BackgroundProgram backend(test::buildProgram("tarrow-backend"),
                                    {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (folder / "server.db").string()},
                                    "serving ");
    test::BackgroundProgram rooms(test::buildProgram("tarrow-rooms"), {"--listen", "127.0.0.1:0", "--metrics", ""},
                                  "listening on ");
    if (!backend.ready() || !rooms.ready()) {
      state.SkipWithError("the servers did not start");
      break;
    }
    // "listening on HOST:PORT (N transport threads)"
    const std::string roomsAddress = rooms.announced().substr(0, rooms.announced().find(' '));
    app::PartyOptions o{.bots = devices, .matches = 1, .seed = 5, .realTime = true, .backendUrl = backend.announced(),
                        .roomsAddresses = {roomsAddress}, .stateFolder = folder / "devices", .course = "FireTower"};
    app::PartyReport report = app::runParty(o, {});
    const double played = roomMatches(report);
    state.counters["device_matches"] = deviceMatches(report);
    state.counters["failed_devices"] = static_cast<double>(std::count_if(
        report.devices.begin(), report.devices.end(), [](auto& d) { return !d.failure.empty(); }));
    // For example, 80 room matches in 40 s give 120 a minute; a run of zero length reports 0
    // instead of dividing by it.
    state.counters["room_matches_per_min"] = report.seconds > 0 ? played * 60.0 / report.seconds : 0.0;
    state.counters["run_s"] = report.seconds;
    // Read while both servers are still in scope, because a process's /proc entry goes away with
    // it. The figures cover each server's whole life, start-up included.
    state.counters["backend_cpu_s"] = cpuSecondsOf(backend.pid());
    state.counters["rooms_cpu_s"] = cpuSecondsOf(rooms.pid());
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_BotsLoad)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
