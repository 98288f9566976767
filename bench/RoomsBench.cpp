// Load on one room server core: headless clients in rooms of 3 and of 8, each streaming a
// player-sized update 10 times a second and making a remote call every 2 seconds.
//
// Each client's messages arrive at its own steady phase within the 100 ms stream interval.
// The core's real processing time of every message is measured, and the messages are
// queued one after another on one core (a message waits while the core is busy with an
// earlier one), so the delivery latency of a message is its wait plus its own processing.
//   BM_RoomLoad/<room size>/<clients>: p99 latency, CPU per client, bytes per update.
//   BM_MostClients/<room size>: the most clients with a p99 delivery latency under 5 ms.
//   BM_CallBytes: bytes of a typical remote call, the first time and later.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/Log.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/StreamWriter.h"
#include "server/rooms/RoomServer.h"

using namespace tarrow;
using namespace tarrow::net;
using namespace tarrow::rooms;

namespace {

constexpr double kSimulatedSeconds = 1.0;
constexpr int kStreamsPerSecond = 10;
constexpr double kCallsPerSecond = 0.5;

/// The player controller's stream: position and rotation as six 16-bit values, five
/// animation values, ten flags and five outfit numbers.
Bytes playerUpdate() {
  StreamWriter w;
  for (int i = 0; i < 6; ++i) w.write(int16_t(1000 + i));
  for (int i = 0; i < 5; ++i) w.write(int16_t(i * 31));
  for (int i = 0; i < 5; ++i) w.write(i % 2 == 0);
  for (int i = 0; i < 5; ++i) w.write(int32_t(i - 1));
  for (int i = 0; i < 5; ++i) w.write(false);
  return w.take();
}

struct LoadResult {
  double p99Ms = 0;
  double cpuMicrosPerClientSecond = 0;
  size_t bytesUp = 0, bytesDown = 0;
};

LoadResult runLoad(int roomSize, int clients) {
  Log log("bench");
  log.setCapacity(1000);
  ServerLimits limits;
  limits.maxClients = clients + 1;
  limits.maxRooms = clients;
  RoomServer core(limits, log);
  int64_t now = 0;
  std::vector<ConnectionId> ids(clients);
  std::vector<int32_t> views(clients);
  std::vector<MethodNames> callNames(clients);  // each client's own, as its connection keeps them
  for (int i = 0; i < clients; ++i) {
    ids[i] = core.open(now);
    Bytes hello = encode(ClientMessage(up::Hello{kProtocolVersion, "1.0", "bot" + std::to_string(i), ""}));
    core.receive(ids[i], Channel::Reliable, hello, now);
    std::string room = "room-" + std::to_string(i / roomSize);
    RoomSettings settings;
    settings.maxPlayers = roomSize;
    Bytes join = i % roomSize == 0 ? encode(ClientMessage(up::CreateRoom{room, settings, {}}))
                                   : encode(ClientMessage(up::JoinRoom{room, {}}));
    core.receive(ids[i], Channel::Reliable, join, now);
    int actor = i % roomSize + 1;
    views[i] = actor * 1000 + 1;
    Bytes make = encode(ClientMessage(up::Instantiate{views[i], "Player", Vec3(0), Quat(1, 0, 0, 0), false}));
    core.receive(ids[i], Channel::Reliable, make, now);
  }
  core.outbox().clear();

  Bytes update = playerUpdate();
  struct Arrival {
    double at;  // seconds
    int client;
    bool call;
  };
  std::vector<Arrival> arrivals;
  double interval = 1.0 / kStreamsPerSecond;
  for (int i = 0; i < clients; ++i) {
    double phase = interval * i / clients;
    for (double t = phase; t < kSimulatedSeconds; t += interval) arrivals.push_back({t, i, false});
    double callPhase = (1.0 / kCallsPerSecond) * i / clients;
    for (double t = callPhase; t < kSimulatedSeconds; t += 1.0 / kCallsPerSecond) arrivals.push_back({t, i, true});
  }
  std::sort(arrivals.begin(), arrivals.end(), [](auto& a, auto& b) { return a.at < b.at; });

  LoadResult r;
  std::vector<double> latencies;
  latencies.reserve(arrivals.size());
  double busyUntil = 0, busyTotal = 0;
  for (const auto& a : arrivals) {
    int64_t ms = static_cast<int64_t>(a.at * 1000.0);
    Bytes msg = a.call ? encode(ClientMessage(up::Call{views[a.client], "receiveHit", CallTarget::Others, {}}), &callNames[a.client])
                       : encode(ClientMessage(up::Streams{static_cast<uint16_t>(RoomServer::timestamp(ms)), {{views[a.client], update}}}));
    auto start = std::chrono::steady_clock::now();
    core.receive(ids[a.client], a.call ? Channel::Reliable : Channel::Stream, msg, ms);
    core.advance(ms);
    size_t out = 0;
    for (auto& o : core.outbox()) out += o.data ? o.data->size() : 0;
    if (!a.call && r.bytesUp == 0) {
      r.bytesUp = msg.size();
      r.bytesDown = core.outbox().empty() ? 0 : core.outbox()[0].data->size();
    }
    core.outbox().clear();
    benchmark::DoNotOptimize(out);
    double service = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    busyTotal += service;
    double begin = std::max(a.at, busyUntil);
    busyUntil = begin + service;
    latencies.push_back(busyUntil - a.at);
  }
  std::sort(latencies.begin(), latencies.end());
  r.p99Ms = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100] * 1000.0;
  r.cpuMicrosPerClientSecond = busyTotal / kSimulatedSeconds / clients * 1e6;
  return r;
}

void report(benchmark::State& state, const LoadResult& r) {
  state.counters["p99_ms"] = r.p99Ms;
  state.counters["cpu_us_per_client_s"] = r.cpuMicrosPerClientSecond;
  state.counters["bytes_up_per_update"] = static_cast<double>(r.bytesUp);
  state.counters["bytes_down_per_update"] = static_cast<double>(r.bytesDown);
}

void BM_RoomLoad(benchmark::State& state) {
  LoadResult r;
  for (auto _ : state) r = runLoad(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  report(state, r);
}
BENCHMARK(BM_RoomLoad)->Args({3, 300})->Args({8, 800})->Args({3, 3000})->Args({8, 4000})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MostClients(benchmark::State& state) {
  int roomSize = static_cast<int>(state.range(0));
  int best = 0;
  LoadResult at;
  for (auto _ : state) {
    int low = roomSize, high = roomSize;
    while (high < 400000 && runLoad(roomSize, high).p99Ms < 5.0) {
      low = high;
      high *= 2;
    }
    while (high - low > std::max(roomSize, low / 50)) {
      int mid = (low + high) / 2 / roomSize * roomSize;
      if (runLoad(roomSize, mid).p99Ms < 5.0) low = mid;
      else high = mid;
    }
    best = low;
    at = runLoad(roomSize, best);
  }
  state.counters["most_clients"] = best;
  report(state, at);
}
BENCHMARK(BM_MostClients)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Wire bytes of typical remote calls, up and relayed down: a checkpoint report with one
// number and an emoji with a number and a text, averaged. The first call of a method on a
// connection carries its name; the later ones carry its number.
void BM_CallBytes(benchmark::State& state) {
  const up::Call calls[] = {{2001, "FinishCheckpoint", CallTarget::AllBuffered, {int32_t(3)}},
                            {2001, "SendEmoji", CallTarget::Others, {int32_t(7), std::string("gg")}}};
  size_t upFirst = 0, upLater = 0, downFirst = 0, downLater = 0;
  for (auto _ : state) {
    MethodNames sent, relayed;
    auto upBytes = [&] {
      size_t n = 0;
      for (const auto& c : calls) n += encode(ClientMessage(c), &sent).size();
      return n;
    };
    auto downBytes = [&] {
      size_t n = 0;
      for (const auto& c : calls) n += encode(ServerMessage(down::Called{2, c.viewId, c.method, c.args, 123456789}), &relayed).size();
      return n;
    };
    upFirst = upBytes();
    upLater = upBytes();
    downFirst = downBytes();
    downLater = downBytes();
  }
  state.counters["call_bytes_up_first"] = static_cast<double>(upFirst) / 2;
  state.counters["call_bytes_up"] = static_cast<double>(upLater) / 2;
  state.counters["call_bytes_down_first"] = static_cast<double>(downFirst) / 2;
  state.counters["call_bytes_down"] = static_cast<double>(downLater) / 2;
}
BENCHMARK(BM_CallBytes);
