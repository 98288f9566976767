// A whole match on virtual time: 8 bot devices and the room-server core in one process, from
// meeting in the room to 180 s of match clock (player objects, streams, smoothing, physics).
#include <benchmark/benchmark.h>

#include "VirtualTimeRun.h"
#include "match/MatchTable.h"  // tests/match
#include "platform/net/MessageCodec.h"
#include "platform/net/StreamWriter.h"

namespace tarrow::testing {
namespace {

void BM_EightDeviceMatch(benchmark::State& state) {
  for (auto _ : state) {
    VirtualTimeRun run;
    MatchTable table;
    for (int i = 0; i < 8; ++i) table.addDevice("Bot" + std::to_string(i), true);
    double simStart = table.sim.now();
    int entry = MatchTable::customIndex(*table.devices[0], "JungleAdventure");
    if (entry < 0 || !table.playCustom(entry)) {
      state.SkipWithError("the devices did not get into the match");
      return;
    }
    table.sim.runFor(180.0);
    run.report(state, table.sim.now() - simStart);

    net::StreamWriter update;
    MatchTable::players(*table.devices[0]).front()->onSerialize(update);
    state.counters["player_update_bytes"] = static_cast<double>(update.data().size());
    state.counters["player_update_values"] = update.count();
    // As the server relays it: one stream message holding this one update.
    net::down::Streams relayed;
    relayed.updates.push_back({1001, update.data()});
    state.counters["player_update_wire_bytes"] = static_cast<double>(net::encode(net::ServerMessage(relayed)).size());
  }
}
BENCHMARK(BM_EightDeviceMatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarrow::testing
