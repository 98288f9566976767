/*
 * Runs the client side of a loopback connection as a one-way walk through phases, from Idle to
 * Closed, so an object serves for one connection. Outgoing messages wait in pending_ until flush()
 * puts them on the link, and whatever comes in, the outcome of connect() included, reaches the
 * caller as events from poll(). Time is read from the link's clock.
 */
#include "platform/net/LoopbackTransport.h"

namespace tarrow::net {

LoopbackTransport::~LoopbackTransport() {
  if (link_) link_->closeFromClient();
}

bool LoopbackTransport::connect(const std::string& address) {
  if (phase_ != Phase::Idle) return false;
  link_ = connector_.open(address);
  phase_ = Phase::Connecting;
  refused_ = !link_;
  // The handshake takes one round trip.
  if (link_) connectedAt_ = link_->now() + 2 * link_->latency();
  // True even when nothing listens at the address: a later poll() reports the refusal as a
  // disconnected event.
  return true;
}

void LoopbackTransport::disconnect() {
  if (phase_ == Phase::Closed || phase_ == Phase::Idle) return;
  // Must come before the close, since the link drops whatever is sent after it.
  flush();
  if (link_) link_->closeFromClient();
  phase_ = Phase::Closed;
  closedLocally_ = true;
}

void LoopbackTransport::send(Channel channel, std::span<const uint8_t> data) {
  if (phase_ != Phase::Connected) return;
  pending_.emplace_back(channel, Bytes(data.begin(), data.end()));
}

void LoopbackTransport::flush() {
  if (!link_) return;
  for (auto& [channel, data] : pending_) {
    bytesSent_ += data.size();
    link_->sendToServer(channel, data);
  }
  pending_.clear();
}

std::optional<double> LoopbackTransport::exactRoundTripMs() const {
  if (!link_ || phase_ != Phase::Connected) return std::nullopt;
  return link_->roundTripMs();
}

void LoopbackTransport::poll(std::vector<TransportEvent>& out) {
  if (closedLocally_) {
    closedLocally_ = false;
    out.push_back(TransportEvent::disconnected(wasConnected_));
    return;
  }
  if (phase_ == Phase::Connecting) {
    if (refused_) {
      phase_ = Phase::Closed;
      out.push_back(TransportEvent::disconnected(false));
      return;
    }
    // A server that closes at once (full, shutting down) never completes the handshake.
    if (!link_->closedByServer()) {
      if (link_->now() + 1e-9 < connectedAt_) return;
      phase_ = Phase::Connected;
      wasConnected_ = true;
      out.push_back(TransportEvent::connected());
    }
  }
  // A server that closed early is drained while still Connecting, and its close then reports
  // wasConnected_ as false.
  if (phase_ != Phase::Connected && phase_ != Phase::Connecting) return;
  LoopbackLink::Packet p;
  while (link_->nextForClient(p)) {
    if (p.close) {
      phase_ = Phase::Closed;
      out.push_back(TransportEvent::disconnected(wasConnected_));
      return;
    }
    out.push_back(TransportEvent::received(p.channel, std::move(p.data)));
  }
}

}  // namespace tarrow::net
