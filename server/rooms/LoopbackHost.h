#pragma once
// The in-process front of a room server core: loopback clients connect to it, and each
// pump delivers the packets whose time has come to the core and the core's answers back,
// all on one virtual clock with a configurable one-way latency. It can be stopped and
// started again, as a real server restarts.
#include <map>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/net/LoopbackLink.h"
#include "server/rooms/RoomServer.h"

namespace tarrow::rooms {

class LoopbackHost : public net::LoopbackConnector {
 public:
  LoopbackHost(ServerLimits limits, Log& log, net::LinkConditions conditions = {});
  ~LoopbackHost() override;

  std::shared_ptr<net::LoopbackLink> open(const std::string& address) override;

  /// The shared clock, in seconds; set before stepping the clients of a frame.
  void setNow(double seconds) { now_ = seconds; }
  double now() const { return now_; }
  /// Latency, jitter and loss of the open connections and of those made from now on.
  void setConditions(const net::LinkConditions& conditions);
  const net::LinkConditions& conditions() const { return conditions_; }

  void pump();
  /// Every client loses its connection; the core and all its rooms are gone.
  void stop();
  void start();
  bool running() const { return core_ != nullptr; }
  RoomServer* server() { return core_.get(); }

 private:
  int64_t nowMs() const;
  ServerLimits limits_;
  Log& log_;
  net::LinkConditions conditions_;
  uint64_t linksOpened_ = 0;
  double now_ = 0.0;
  std::unique_ptr<RoomServer> core_;
  std::map<ConnectionId, std::shared_ptr<net::LoopbackLink>> links_;
};

}  // namespace tarrow::rooms
