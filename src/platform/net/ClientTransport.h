#pragma once
// The client's end of one connection to a room server. The room client drives it from the
// main thread only: connect, send, flush at the send rate, poll once per frame.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/Messages.h"

namespace tarrow::net {

struct TransportEvent {
  enum class Kind { Connected, Received, Disconnected } kind;
  Channel channel = Channel::Reliable;
  Bytes data;
  bool everConnected = false;  ///< for Disconnected: false when the connection never came up

  static TransportEvent connected() { return {Kind::Connected, Channel::Reliable, {}, true}; }
  static TransportEvent received(Channel c, Bytes data) { return {Kind::Received, c, std::move(data), true}; }
  static TransportEvent disconnected(bool everConnected) { return {Kind::Disconnected, Channel::Reliable, {}, everConnected}; }
};

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  /// Starts connecting to "host:port"; false if the address cannot be used at all.
  virtual bool connect(const std::string& address) = 0;
  /// Ends the connection; a Disconnected event follows on a later poll.
  virtual void disconnect() = 0;
  virtual void send(Channel channel, std::span<const uint8_t> data) = 0;
  /// Pushes what was sent since the last flush onto the network.
  virtual void flush() = 0;
  /// Appends what arrived since the last poll.
  virtual void poll(std::vector<TransportEvent>& out) = 0;
  /// Bytes handed to the network so far (headers of the transport itself included where known).
  virtual uint64_t bytesSent() const = 0;
  /// The round trip in milliseconds when the transport knows it exactly (a simulated link);
  /// otherwise the room client measures it with pings.
  virtual std::optional<double> exactRoundTripMs() const { return std::nullopt; }
};

}  // namespace tarrow::net
