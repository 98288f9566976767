#pragma once
// The client end of a UDP connection to a room server, over ENet: channel 0 reliable and
// ordered (control, properties, calls), channel 1 unreliable and sequenced (state streams,
// where a late update is worth less than the next one).
#include "platform/net/ClientTransport.h"

struct _ENetHost;
struct _ENetPeer;

namespace tarrow::net {

class EnetTransport : public ClientTransport {
 public:
  EnetTransport();
  ~EnetTransport() override;

  bool connect(const std::string& address) override;
  void disconnect() override;
  void send(Channel channel, std::span<const uint8_t> data) override;
  void flush() override;
  void poll(std::vector<TransportEvent>& out) override;
  uint64_t bytesSent() const override;

 private:
  void release();
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool closedLocally_ = false;  ///< a Disconnected event is owed to the next poll
  bool wasConnected_ = false;
  uint64_t bytesSentBefore_ = 0;
};

}  // namespace tarrow::net
