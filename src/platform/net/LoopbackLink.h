#pragma once
// One in-process connection between a client and a server: two queues of packets, each
// delivered once the shared virtual clock has passed its send time plus the one-way
// latency. Both ends run on the same thread; the server side is pumped by whoever owns
// the server (the simulation harness).
#include <deque>
#include <memory>
#include <random>
#include <span>

#include "platform/net/Messages.h"

namespace tarrow::net {

/// What the link does to packets. Latency applies to everything; loss and jitter only to
/// the stream channel, whose packets arrive sequenced as on the real unreliable channel (one
/// overtaken by a newer packet is dropped). The reliable channel stays lossless and ordered.
struct LinkConditions {
  double latency = 0.0;     ///< one way, seconds
  double jitter = 0.0;      ///< a stream packet waits up to this much longer, seconds
  double streamLoss = 0.0;  ///< the chance that a stream packet is lost, 0–1
  uint64_t seed = 1;        ///< the same seed loses and delays the same packets
};

class LoopbackLink {
 public:
  struct Packet {
    double due;
    Channel channel;
    Bytes data;
    bool close = false;  ///< the sender ended the connection after the packets before it
    uint64_t sequence = 0;  ///< stream packets, in sending order
  };

  /// now: the shared clock, in seconds.
  LoopbackLink(const double* now, LinkConditions conditions)
      : now_(now), conditions_(conditions), random_(conditions.seed) {}

  double now() const { return *now_; }
  double latency() const { return conditions_.latency; }
  const LinkConditions& conditions() const { return conditions_; }
  void setConditions(const LinkConditions& conditions) { conditions_ = conditions; }
  /// The round trip the link is set to, in milliseconds: what a client on it reports.
  double roundTripMs() const { return 2000.0 * conditions_.latency; }

  void sendToServer(Channel channel, std::span<const uint8_t> data) { send(toServer_, channel, data); }
  void sendToClient(Channel channel, std::span<const uint8_t> data) { send(toClient_, channel, data); }
  void closeFromClient();
  void closeFromServer();

  /// Packets whose time has come, in order; stops after a close.
  bool nextForServer(Packet& out) { return next(toServer_, out); }
  bool nextForClient(Packet& out) { return next(toClient_, out); }

  bool closedByClient() const { return clientClosed_; }
  bool closedByServer() const { return serverClosed_; }

 private:
  struct Direction {
    std::deque<Packet> queue;  ///< by due time; packets due together keep their order
    uint64_t sent = 0;         ///< stream packets sent
    uint64_t delivered = 0;    ///< the newest stream packet delivered (its sequence)
  };
  void send(Direction& d, Channel channel, std::span<const uint8_t> data);
  void enqueue(Direction& d, Packet p);
  bool next(Direction& d, Packet& out);

  const double* now_;
  LinkConditions conditions_;
  std::mt19937_64 random_;
  Direction toServer_, toClient_;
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
