// What a mirrored object costs on the stream: bytes per second per object for MoveNetwork
// (at rest, moving, moving with a body) against NetworkLocomotion on the same motion, as the
// room server relays each update (one stream message per update), over 10 s of 10 Hz writes.
#include <functional>

#include <benchmark/benchmark.h>

#include "match/MoveNetwork.h"
#include "match/NetworkLocomotion.h"
#include "platform/engine/App.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/StreamWriter.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {
namespace {

constexpr int kWritesPerSecond = 10;
constexpr int kSeconds = 10;

/// The object's pose at time t: still, or travelling 3 units/s along z while turning 30°/s.
using Motion = std::function<void(GameObject&, Rigidbody*, float t)>;

void still(GameObject&, Rigidbody*, float) {}

void travel(GameObject& o, Rigidbody* body, float t) {
  o.transform().setPosition(Vec3(0.0f, 1.0f, 3.0f * t));
  o.transform().setEulerAngles(Vec3(0.0f, 30.0f * t, 0.0f));
  if (body) body->setVelocity(Vec3(0.0f, 0.0f, 3.0f));
}

template <class Mirror>
void measure(benchmark::State& state, const Motion& motion, bool withBody) {
  double payload = 0.0, wire = 0.0, updates = 0.0;
  for (auto _ : state) {
    App app;
    GameObject* o = app.createObject("Prop");
    Rigidbody* body = nullptr;
    if (withBody) {
      body = o->addComponent<Rigidbody>();
      body->setKinematic(true);
    }
    auto* mirror = o->addComponent<Mirror>();
    payload = wire = updates = 0.0;
    for (int i = 1; i <= kWritesPerSecond * kSeconds; ++i) {
      motion(*o, body, static_cast<float>(i) / kWritesPerSecond);
      net::StreamWriter out;
      mirror->onSerialize(out);
      if (out.empty()) continue;  // nothing written: nothing sent for this object
      net::down::Streams relayed;
      relayed.updates.push_back({101, out.data()});
      payload += static_cast<double>(out.data().size());
      wire += static_cast<double>(net::encode(net::ServerMessage(relayed)).size());
      updates += 1.0;
    }
    benchmark::DoNotOptimize(wire);
  }
  state.counters["updates_per_s"] = updates / kSeconds;
  state.counters["payload_bytes_per_s"] = payload / kSeconds;
  state.counters["wire_bytes_per_s"] = wire / kSeconds;
}

void BM_MoveNetworkAtRest(benchmark::State& s) { measure<MoveNetwork>(s, still, false); }
void BM_MoveNetworkMoving(benchmark::State& s) { measure<MoveNetwork>(s, travel, false); }
void BM_MoveNetworkMovingWithBody(benchmark::State& s) { measure<MoveNetwork>(s, travel, true); }
void BM_NetworkLocomotionAtRest(benchmark::State& s) { measure<NetworkLocomotion>(s, still, false); }
void BM_NetworkLocomotionMoving(benchmark::State& s) { measure<NetworkLocomotion>(s, travel, false); }
BENCHMARK(BM_MoveNetworkAtRest);
BENCHMARK(BM_MoveNetworkMoving);
BENCHMARK(BM_MoveNetworkMovingWithBody);
BENCHMARK(BM_NetworkLocomotionAtRest);
BENCHMARK(BM_NetworkLocomotionMoving);

}  // namespace
}  // namespace tarrow
