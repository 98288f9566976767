#pragma once
// The client end of an in-process loopback connection (tests, simulations, the local party).
#include <memory>

#include "platform/net/ClientTransport.h"
#include "platform/net/LoopbackLink.h"

namespace tarrow::net {

class LoopbackTransport : public ClientTransport {
 public:
  explicit LoopbackTransport(LoopbackConnector& connector) : connector_(connector) {}
  ~LoopbackTransport() override;

  bool connect(const std::string& address) override;
  void disconnect() override;
  void send(Channel channel, std::span<const uint8_t> data) override;
  void flush() override;
  void poll(std::vector<TransportEvent>& out) override;
  uint64_t bytesSent() const override { return bytesSent_; }
  std::optional<double> exactRoundTripMs() const override;

 private:
  enum class Phase { Idle, Connecting, Connected, Closed };
  LoopbackConnector& connector_;
  std::shared_ptr<LoopbackLink> link_;
  Phase phase_ = Phase::Idle;
  double connectedAt_ = 0.0;
  bool refused_ = false;
  bool wasConnected_ = false;
  bool closedLocally_ = false;  ///< a Disconnected event is owed to the next poll
  std::vector<std::pair<Channel, Bytes>> pending_;
  uint64_t bytesSent_ = 0;
};

}  // namespace tarrow::net
