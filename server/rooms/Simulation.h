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
