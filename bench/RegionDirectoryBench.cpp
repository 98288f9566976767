// The region's lobby operations against a real Redis: a name claimed region-wide and a random
// join across the region's rooms, asked of the nodes' directories as a room server core asks
// them (queued, answered on the directory's own thread), timed from the question to its answer.
// Each benchmark thread is one node of a region of three; every node has one connection to
// Redis, so a node's questions go one after another. Counters: operations per second over all
// nodes and the p50/p99/max latency in microseconds.
//
//   TARROW_BENCH_REDIS=redis://127.0.0.1:PORT/N build/bench/bench_regiondirectory
// (TARROW_TEST_REDIS is used when TARROW_BENCH_REDIS is not set; without either it skips.)
// The region's keys carry a name of this run's own and are removed at its end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "server/rooms/RoomDirectory.h"

using namespace tarrow;
using namespace tarrow::rooms;

namespace {

constexpr int kNodes = 3;
/// Each random join reserves a seat for a few seconds; rooms full of seats are passed over in
/// the search, so the size sets how far a burst of joins has to look.
constexpr int kRoomSize = 255;

std::string redisUrl() {
  for (const char* name : {"TARROW_BENCH_REDIS", "TARROW_TEST_REDIS"})
    if (const char* url = std::getenv(name)) return url;
  return {};
}

/// One node's directory and the wait for its answers.
class Node {
 public:
  Node(const std::string& url, const std::string& region, int index, Log& log) {
    DirectoryOptions o;
    o.url = url;
    o.region = region;
    o.node = "bench" + std::to_string(index);
    o.publicAddress = "127.0.0.1:" + std::to_string(40000 + index);
    std::string error;
    directory_ = RoomDirectory::create(o, log, error);
    if (!directory_) return;
    directory_->start([this] {
      std::lock_guard lock(mutex_);
      woken_ = true;
      wake_.notify_one();
    });
    if (!directory_->waitUntilUp(std::chrono::seconds(3))) directory_.reset();
  }
  ~Node() {
    if (directory_) directory_->stop();
  }
  bool up() const { return directory_ != nullptr; }

  /// Asks and waits for the answer to that question.
  RegionAnswer askAndWait(RegionAsk ask) {
    ask.ticket = ++ticket_;
    directory_->ask(ask);
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return woken_; });
        woken_ = false;
      }
      for (auto& a : directory_->takeAnswers())
        if (a.ticket == ask.ticket) return a;
    }
  }

 private:
  std::unique_ptr<RoomDirectory> directory_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  uint64_t ticket_ = 0;
};

/// The region of the run, made once and shared by the benchmark threads.
struct Region {
  Log log{"bench-directory"};
  std::string region = "benchregion" + std::to_string(getpid());
  std::vector<std::unique_ptr<Node>> nodes;
  bool ready = false;
  int listed = 0;  ///< rooms open to the random join so far, all held by the first node

  Region() {
    log.setCapacity(100);
    std::string url = redisUrl();
    if (url.empty()) return;
    for (int i = 0; i < kNodes; ++i) {
      nodes.push_back(std::make_unique<Node>(url, region, i, log));
      if (!nodes.back()->up()) return;
    }
    ready = true;
  }

  /// Opens rooms on the first node until `count` are open to the random join.
  bool listRooms(int count) {
    for (; listed < count; ++listed) {
      RegionAsk claim;
      claim.kind = RegionAsk::Kind::ClaimName;
      claim.entry = room("listed" + std::to_string(listed), kJoinApp);
      if (!nodes.front()->askAndWait(claim).ok) return false;
    }
    return true;
  }

  /// The random join looks only at rooms of its own app version: the claim benchmark's rooms
  /// carry another one.
  static constexpr const char* kJoinApp = "bench-join";
  static RegionRoom room(const std::string& name, const std::string& app) {
    RegionRoom r;
    r.name = name;
    r.appVersion = app;
    r.players = 1;
    r.maxPlayers = kRoomSize;
    r.listed = {{"m", std::string("rankead")}};
    return r;
  }
};

Region& region() {
  static Region r;
  return r;
}

/// Times `operation` (one question and its answer) on the thread's own node: thread t asks
/// node `firstNode` + t.
template <typename Operation>
void timed(benchmark::State& state, size_t firstNode, Operation operation) {
  Region& r = region();
  if (!r.ready) {
    state.SkipWithError("no Redis: set TARROW_BENCH_REDIS (or TARROW_TEST_REDIS)");
    return;
  }
  Node& node = *r.nodes[(firstNode + static_cast<size_t>(state.thread_index())) % r.nodes.size()];
  std::vector<double> micros;
  int64_t failed = 0, n = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool ok = operation(node, state.thread_index(), n++);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    failed += ok ? 0 : 1;
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros.empty() ? 0.0 : micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))]; };
  // Per thread: the figures of the threads are averaged in the report (ops/s added up).
  state.counters["p50_us"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
  state.counters["p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
  state.counters["max_us"] = benchmark::Counter(micros.empty() ? 0 : micros.back(), benchmark::Counter::kAvgThreads);
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed), benchmark::Counter::kDefaults);
  state.counters["ops"] = benchmark::Counter(static_cast<double>(micros.size()), benchmark::Counter::kIsRate);
}

/// A fresh name claimed region-wide (what a room's creation costs in the directory).
void BM_ClaimName(benchmark::State& state) {
  const std::string run = std::to_string(state.range(0));
  timed(state, 0, [&](Node& node, int thread, int64_t n) {
    RegionAsk claim;
    claim.kind = RegionAsk::Kind::ClaimName;
    claim.entry = Region::room("c" + run + "-" + std::to_string(thread) + "-" + std::to_string(n), "bench-claim");
    return node.askAndWait(claim).ok;
  });
}
BENCHMARK(BM_ClaimName)->Arg(1)->Threads(1)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ClaimName)->Arg(2)->Threads(kNodes)->UseRealTime()->MinTime(2);

/// A random join with the lobby filter from a node that holds none of the rooms: the oldest
/// open room with a free place is found and a seat reserved there. The argument is how many
/// rooms are open to it in the region.
void BM_RandomJoin(benchmark::State& state) {
  if (state.thread_index() == 0 && region().ready && !region().listRooms(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the rooms could not be opened");
    return;
  }
  timed(state, 1, [&](Node& node, int thread, int64_t n) {
    RegionAsk join;
    join.kind = RegionAsk::Kind::FindRandomRoom;
    join.appVersion = Region::kJoinApp;
    join.userId = "u" + std::to_string(thread) + "-" + std::to_string(n);
    join.filter = {{"m", std::string("rankead")}};
    return node.askAndWait(join).ok;
  });
}
// Asked from the second node, then from the second and third at once (the first holds every room).
BENCHMARK(BM_RandomJoin)->Arg(100)->Arg(1000)->Arg(10000)->Threads(1)->UseRealTime()->MinTime(1);
BENCHMARK(BM_RandomJoin)->Arg(1000)->Threads(kNodes - 1)->UseRealTime()->MinTime(1);

}  // namespace
