// The local party on virtual time (9 bot devices, 10 ranked matches each: wall time and
// matches per CPU second), and `tarrow bots` load: 255 devices on real time against a
// tarrow-backend and a tarrow-rooms process (matches per minute, the servers' CPU).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/Party.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tarrow;

fs::path scratch(const std::string& label) {
  std::random_device rd;
  return fs::temp_directory_path() / ("tarrow-bench-" + label + "-" + std::to_string(rd()));
}

double processCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

int deviceMatches(const app::PartyReport& report) {
  int n = 0;
  for (const auto& d : report.devices) n += static_cast<int>(d.matches.size());
  return n;
}

void BM_PartyVirtualTime(benchmark::State& state) {
  for (auto _ : state) {
    fs::path folder = scratch("party");
    app::PartyOptions o{.bots = 9, .matches = 10, .seed = 1, .stateFolder = folder};
    double cpu = processCpuSeconds();
    auto started = std::chrono::steady_clock::now();
    app::PartyReport report = app::runParty(o, {});
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    cpu = processCpuSeconds() - cpu;
    if (!report.ok()) state.SkipWithError("the party failed");
    double roomMatches = deviceMatches(report) / 3.0;
    state.counters["wall_s"] = wall;
    state.counters["game_s"] = report.seconds;
    state.counters["room_matches"] = roomMatches;
    state.counters["matches_per_cpu_s"] = roomMatches / cpu;
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_PartyVirtualTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// A server program of the build, its log in a file, stopped with SIGTERM.
struct Server {
  pid_t pid = -1;
  fs::path log = scratch("log");
  std::string announced;
  Server(const std::string& program, std::vector<std::string> args, const std::string& ready) {
    fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / program;
    args.insert(args.begin(), bin.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500 && announced.empty(); ++i) {
      std::ifstream in(log);
      std::string line;
      while (std::getline(in, line))
        if (auto at = line.find(ready); at != std::string::npos) announced = line.substr(at + ready.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    fs::remove(log);
  }
};

void BM_BotsLoad(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fs::path folder = scratch("bots");
    fs::create_directories(folder);
    Server backend("tarrow-backend", {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (folder / "server.db").string()},
                   "serving ");
    Server rooms("tarrow-rooms", {"--listen", "127.0.0.1:0", "--metrics", ""}, "listening on ");
    if (backend.announced.empty() || rooms.announced.empty()) {
      state.SkipWithError("the servers did not start");
      break;
    }
    app::PartyOptions o{.bots = devices, .matches = 1, .seed = 5, .realTime = true, .backendUrl = backend.announced,
                        .roomsAddress = rooms.announced, .stateFolder = folder / "devices", .course = "FireTower"};
    app::PartyReport report = app::runParty(o, {});
    double roomMatches = deviceMatches(report) / 3.0;
    state.counters["device_matches"] = deviceMatches(report);
    state.counters["failed_devices"] = static_cast<double>(std::count_if(
        report.devices.begin(), report.devices.end(), [](auto& d) { return !d.failure.empty(); }));
    state.counters["room_matches_per_min"] = report.seconds > 0 ? roomMatches * 60.0 / report.seconds : 0.0;
    state.counters["run_s"] = report.seconds;
    state.counters["backend_cpu_s"] = backend.cpuSeconds();
    state.counters["rooms_cpu_s"] = rooms.cpuSeconds();
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_BotsLoad)->Arg(255)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
