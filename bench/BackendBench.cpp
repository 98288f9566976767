// Profile load (user.php), profile upload (updateUser.php) and the ranking (getRank.php) through
// the real backend on a loopback port, on SQLite and on PostgreSQL (TARROW_TEST_POSTGRES; skipped
// when unset), with 1, 16, 64 and 256 clients at once, each on its own keep-alive connection and
// its own account. For higher rates than these client threads reach, see bench/HttpLoad.cpp.
// Reported: requests per second and the 99th-percentile latency of one request.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <map>
#include <memory>
#include <thread>

#include "fixtures/TemporaryDatabase.h"
#include "server/backend/BackendServer.h"

using namespace tarrow::backend;

namespace {

constexpr int kMostClients = 256;
constexpr int kRequestsPerIteration = 4096;

std::string code(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "BEN%03d", i);
  return text;
}

/// One server and its database for the whole run of the benchmark program.
struct BenchBackend {
  tarrow::test::TemporaryDatabase database;  // declared first: outlives the server
  std::string url, error;
  std::unique_ptr<BackendServer> server;

  explicit BenchBackend(bool postgres) : database(postgres, "backend_bench"), url(database.url()) {
    error = !database.unavailable().empty() ? database.unavailable() : database.error();
    if (!error.empty()) return;
    BackendSettings settings;
    settings.lookups.burst = 1e9;  // every request of the run comes from one address
    settings.http.connectionsPerAddress = 4 * kMostClients;
    auto opened = BackendStore::open(url, settings.workerThreads());
    if (!opened.store) {
      error = opened.error;
      return;
    }
    // Each account already holds what its uploads carry, so every upload is judged as a steady
    // player's and stored.
    for (int i = 0; i < kMostClients; ++i) {
      opened.store->createAccount(code(i), "Jogador" + std::to_string(i));
      opened.store->uploadProfile(code(i), {.level = 12, .cash = 340, .money = 500, .trophies = 57, .cardRoom = 1});
    }
    server = std::make_unique<BackendServer>(opened.store, settings);
    auto started = server->start("127.0.0.1", 0);
    if (!started.error.empty()) error = started.error;
  }

};

BenchBackend& backend(bool postgres) {
  static std::map<bool, std::unique_ptr<BenchBackend>> backends;  // bench only: one per kind per run
  auto& b = backends[postgres];
  if (!b) b = std::make_unique<BenchBackend>(postgres);
  return *b;
}

using Request = std::function<bool(httplib::Client&, int client, int n)>;

void runLoad(benchmark::State& state, const Request& request) {
  bool postgres = state.range(0) == 1;
  int clients = static_cast<int>(state.range(1));
  BenchBackend& b = backend(postgres);
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  std::vector<std::unique_ptr<httplib::Client>> connections;
  for (int i = 0; i < clients; ++i) {
    connections.push_back(std::make_unique<httplib::Client>("127.0.0.1", b.server->port()));
    connections.back()->set_keep_alive(true);
    connections.back()->set_tcp_nodelay(true);
  }
  const int each = kRequestsPerIteration / clients;
  // One pass: every client makes `each` requests at once; returns the wall time it took.
  auto pass = [&](std::vector<double>& latencies, int64_t& failures) {
    std::vector<std::vector<double>> measured(clients);
    std::vector<int64_t> failed(clients, 0);
    std::latch ready(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        ready.arrive_and_wait();
        for (int n = 0; n < each; ++n) {
          auto start = std::chrono::steady_clock::now();
          if (!request(*connections[c], c, n)) ++failed[c];
          measured[c].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
      });
    ready.arrive_and_wait();
    auto start = std::chrono::steady_clock::now();
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int c = 0; c < clients; ++c) {
      latencies.insert(latencies.end(), measured[c].begin(), measured[c].end());
      failures += failed[c];
    }
    return seconds;
  };
  std::vector<double> latencies;
  int64_t failures = 0, total = 0;
  {
    std::vector<double> warmUp;  // opens the connections (HTTP and database) before timing
    int64_t ignored = 0;
    pass(warmUp, ignored);
  }
  for (auto _ : state) {
    state.SetIterationTime(pass(latencies, failures));
    total += int64_t{each} * clients;
  }
  std::sort(latencies.begin(), latencies.end());
  state.SetItemsProcessed(total);
  state.counters["req_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["p99_ms"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100] * 1000;
  state.counters["failed"] = static_cast<double>(failures);
}

void BM_ProfileLoad(benchmark::State& state) {
  runLoad(state, [](httplib::Client& client, int c, int) {
    auto r = client.Post("/seg/cod/user.php", httplib::MultipartFormDataItems{{"cod", code(c), "", ""}});
    return r && r->status == 200 && r->body.find("\"name\"") != std::string::npos;
  });
}

/// Uploads a full profile; with `changeCoins` every upload changes the coins, so the ledger
/// writes a row each time, and without it the ledger only compares.
void uploadLoad(benchmark::State& state, bool changeCoins) {
  runLoad(state, [changeCoins](httplib::Client& client, int c, int n) {
    httplib::MultipartFormDataItems fields{
        {"cod", code(c), "", ""},         {"level", "12", "", ""},         {"exp", std::to_string(n % 100), "", ""},
        {"acessorios", "_1_4_9", "", ""}, {"skins", "_3_12_15", "", ""},   {"avatars", "_1_2", "", ""},
        {"selected_Avatar", "2", "", ""}, {"cash", "340", "", ""},
        {"money", changeCoins ? std::to_string(n) : "500", "", ""},
        {"trofeus", "57", "", ""},        {"emots", "_0_3", "", ""},       {"cardroom", "1", "", ""},
        {"status", "_", "", ""},          {"efeito", "_2", "", ""}};
    auto r = client.Post("/seg/cod/updateUser.php", fields);
    return r && r->status == 200;
  });
}

void BM_ProfileUpload(benchmark::State& state) { uploadLoad(state, true); }
void BM_ProfileUploadUnchangedBalances(benchmark::State& state) { uploadLoad(state, false); }

void BM_Ranking(benchmark::State& state) {
  runLoad(state, [](httplib::Client& client, int, int) {
    auto r = client.Get("/seg/cod/getRank.php");
    return r && r->status == 200 && r->body.size() > 2;
  });
}

void clientCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"postgres", "clients"})->ArgsProduct({{0, 1}, {1, 16, 64, kMostClients}})->UseManualTime()->Unit(
      benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ProfileLoad)->Apply(clientCounts);
BENCHMARK(BM_ProfileUpload)->Apply(clientCounts);
BENCHMARK(BM_Ranking)->Apply(clientCounts);
BENCHMARK(BM_ProfileUploadUnchangedBalances)->Apply(clientCounts);
