#pragma once
// One in-process connection between a client and a server: two queues of packets, each
// delivered once the shared virtual clock has passed its send time plus the one-way
// latency. Both ends run on the same thread; the server side is pumped by whoever owns
// the server (the simulation harness).
#include <deque>
#include <memory>
#include <span>

#include "platform/net/Messages.h"

namespace tarrow::net {

class LoopbackLink {
 public:
  struct Packet {
    double due;
    Channel channel;
    Bytes data;
    bool close = false;  ///< the sender ended the connection after the packets before it
  };

  /// now: the shared clock, in seconds. latency: one way, in seconds.
  LoopbackLink(const double* now, double latency) : now_(now), latency_(latency) {}

  double now() const { return *now_; }
  double latency() const { return latency_; }
  void setLatency(double seconds) { latency_ = seconds; }

  void sendToServer(Channel channel, std::span<const uint8_t> data);
  void sendToClient(Channel channel, std::span<const uint8_t> data);
  void closeFromClient();
  void closeFromServer();

  /// Packets whose time has come, in order; stops after a close.
  bool nextForServer(Packet& out) { return next(toServer_, out); }
  bool nextForClient(Packet& out) { return next(toClient_, out); }

  bool closedByClient() const { return clientClosed_; }
  bool closedByServer() const { return serverClosed_; }

 private:
  bool next(std::deque<Packet>& queue, Packet& out);
  const double* now_;
  double latency_;
  std::deque<Packet> toServer_, toClient_;
  bool clientClosed_ = false, serverClosed_ = false;
};

/// Where a loopback client connects: the in-process server front.
class LoopbackConnector {
 public:
  virtual ~LoopbackConnector() = default;
  /// A new link to the server at that address, or nullptr when nothing listens there.
  virtual std::shared_ptr<LoopbackLink> open(const std::string& address) = 0;
};

}  // namespace tarrow::net
