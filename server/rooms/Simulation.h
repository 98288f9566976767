#pragma once
// Several Apps and one room server core stepped together on one virtual clock over
// loopback: the harness of the tests, the bot driver and the local party.
//
//   Simulation sim({.latencySeconds = 0.05});
//   App& a = sim.addApp("alice");
//   a.shared<net::RoomClient>().connectUsingSettings();
//   sim.runUntil([&] { return a.shared<net::RoomClient>().isConnectedAndReady(); }, 5);
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "server/rooms/LoopbackHost.h"

namespace tarrow::rooms {

struct SimulationOptions {
  double latencySeconds = 0.0;  ///< one way
  double jitterSeconds = 0.0;   ///< extra delay of a stream packet, up to this
  double streamLoss = 0.0;      ///< the chance a stream packet is lost, 0–1
  uint64_t seed = 1;            ///< of the loss and jitter draws
  int framesPerSecond = 60;
  ServerLimits limits;
  bool echoLog = false;
};

class Simulation {
 public:
  explicit Simulation(SimulationOptions options = {});
  ~Simulation();

  /// A new device whose room client talks to this simulation's server.
  App& addApp(const std::string& device, AppOptions options = {});
  const std::vector<std::unique_ptr<App>>& apps() const { return apps_; }

  LoopbackHost& host() { return host_; }
  /// Every link's round trip from now on, in milliseconds: exactly what the clients report.
  void setRoundTrip(double ms);
  RoomServer& server() { return *host_.server(); }
  Log& serverLog() { return serverLog_; }
  double now() const { return now_; }

  /// One frame of every App, then the server.
  void step();
  void runFor(double seconds);
  bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

 private:
  SimulationOptions options_;
  Log serverLog_;
  LoopbackHost host_;
  double now_ = 0.0;
  std::vector<std::unique_ptr<App>> apps_;
};

}  // namespace tarrow::rooms
