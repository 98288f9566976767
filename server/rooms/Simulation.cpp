/*
 * Runs several devices and one room server in a single process on one virtual clock. addApp wires
 * a device's room client to the shared loopback host, and step moves the clock, then the devices,
 * then the server by one frame. runFor and runUntil only repeat step.
 */
#include "server/rooms/Simulation.h"

#include "platform/net/LoopbackTransport.h"
#include "platform/net/RoomClient.h"

namespace tarrow::rooms {

Simulation::Simulation(SimulationOptions options)
    : options_(options),
      serverLog_("rooms"),
      host_(options.limits, serverLog_,
            net::LinkConditions{options.latencySeconds, options.jitterSeconds, options.streamLoss, options.seed}) {
  serverLog_.setEcho(options.echoLog);
  serverLog_.setTimeSource(&now_);
}

Simulation::~Simulation() {
  // Devices first: their clients close their links while the server still exists.
  apps_.clear();
}

App& Simulation::addApp(const std::string& device, AppOptions options) {
  options.device = device;
  options.time = TimeMode::Virtual;
  options.framesPerSecond = options_.framesPerSecond;
  if (!options.echoLog) options.echoLog = options_.echoLog;
  apps_.push_back(std::make_unique<App>(std::move(options)));
  App& app = *apps_.back();
  app.shared<net::RoomClient>().setTransportFactory([this] { return std::make_unique<net::LoopbackTransport>(host_); });
  return app;
}

void Simulation::setRoundTrip(double ms) {
  net::LinkConditions c = host_.conditions();
  // Half the round trip, in seconds: 100 ms becomes 0.05 each way.
  c.latency = ms / 2000.0;
  host_.setConditions(c);
}

void Simulation::step() {
  now_ += 1.0 / options_.framesPerSecond;
  host_.setNow(now_);
  for (auto& app : apps_) app->step();
  host_.pump();
}

// The 1e-9 slack absorbs rounding in the summed frame times, which could otherwise add a 61st step
// to one second at 60 frames.
void Simulation::runFor(double seconds) {
  double end = now_ + seconds;
  while (now_ + 1e-9 < end) step();
}

// The condition is tested before the deadline, so one that comes true on the last step still
// counts.
bool Simulation::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  double end = now_ + timeoutSeconds;
  while (!condition()) {
    if (now_ >= end) return false;
    step();
  }
  return true;
}

}  // namespace tarrow::rooms
