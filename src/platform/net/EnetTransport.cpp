/*
 * Carries one client connection at a time over ENet. connect() creates a host with a single peer,
 * send() queues packets, and poll() services the host and turns its events into TransportEvents.
 * Every way a connection ends goes through release(), which frees the host and resets the
 * pointers. wasConnected_ outlives that, so the Disconnected event can still tell whether the link
 * ever came up.
 */
#include "platform/net/EnetTransport.h"

#include <enet/enet.h>

#include "platform/net/NetAddress.h"

namespace tarrow::net {

namespace {
constexpr enet_uint32 kTimeoutMinimumMs = 3000;
constexpr enet_uint32 kTimeoutMaximumMs = 10000;
constexpr size_t kMaximumPacketBytes = 256 * 1024;
}  // namespace

EnetTransport::EnetTransport() { enet_initialize(); }

EnetTransport::~EnetTransport() {
  if (peer_ && connected_) enet_peer_disconnect_now(peer_, 0);
  release();
  enet_deinitialize();
}

void EnetTransport::release() {
  if (host_) {
    // The host's counter vanishes with it, so its total is saved first and bytesSent() keeps
    // growing across reconnects.
    bytesSentBefore_ += host_->totalSentData;
    enet_host_destroy(host_);
  }
  host_ = nullptr;
  peer_ = nullptr;
  connected_ = false;
}

bool EnetTransport::connect(const std::string& address) {
  // A live host must be ended by disconnect() or a Disconnected event before a new attempt.
  if (host_) return false;
  auto parsed = parseAddress(address);
  if (!parsed) return false;
  ENetAddress target{};
  if (enet_address_set_host(&target, parsed->host.c_str()) != 0) return false;
  target.port = parsed->port;
  // A null address makes a client-only host; the zeros leave bandwidth unlimited in both
  // directions.
  host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  if (!host_) return false;
  host_->maximumPacketSize = kMaximumPacketBytes;
  peer_ = enet_host_connect(host_, &target, kChannelCount, 0);
  if (!peer_) {
    release();
    return false;
  }
  // The zero keeps ENet's default limit and only the two time bounds change.
  enet_peer_timeout(peer_, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
  closedLocally_ = false;
  wasConnected_ = false;
  return true;
}

void EnetTransport::disconnect() {
  if (!host_) return;
  if (connected_) {
    // Sends what is still queued, because the immediate disconnect below discards it.
    enet_host_flush(host_);
    // Tells the server at once and frees the peer; the server sees a clean leave.
    enet_peer_disconnect_now(peer_, 0);
  }
  release();
  // No ENet event can arrive once the host is gone, so this flag makes the next poll() report the
  // end.
  closedLocally_ = true;
}

void EnetTransport::send(Channel channel, std::span<const uint8_t> data) {
  if (!connected_) return;
  enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
  // ENet takes ownership of the packet only when the send succeeds; otherwise it must be destroyed
  // here.
  if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::flush() {
  if (host_) enet_host_flush(host_);
}

void EnetTransport::poll(std::vector<TransportEvent>& out) {
  if (closedLocally_) {
    closedLocally_ = false;
    out.push_back(TransportEvent::disconnected(wasConnected_));
    return;
  }
  if (!host_) return;
  ENetEvent event;
  // A timeout of 0 never waits, so the loop drains what is ready and returns to the frame.
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        wasConnected_ = true;
        out.push_back(TransportEvent::connected());
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        Channel channel = event.channelID == 1 ? Channel::Stream : Channel::Reliable;
        out.push_back(TransportEvent::received(
            channel, Bytes(event.packet->data, event.packet->data + event.packet->dataLength)));
        // The receiver owns the packet, and its bytes have already been copied into the event.
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        release();
        out.push_back(TransportEvent::disconnected(wasConnected_));
        // The host was just destroyed, so servicing must stop here.
        return;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  // ENet counts its time-out from the first resend that went unanswered, which adds its
  // retransmission back-off to the set maximum (seconds more on a slow link). The link is
  // dead when the server has been silent for the maximum: it sends something every second.
  if (host_ && connected_ && static_cast<enet_uint32>(host_->serviceTime - peer_->lastReceiveTime) >= kTimeoutMaximumMs &&
      static_cast<enet_uint32>(host_->serviceTime - peer_->lastReceiveTime) < 0x80000000u) {
    // Drops the peer without notifying the server, which has been silent for at least 10000 ms by
    // now.
    enet_peer_reset(peer_);
    release();
    out.push_back(TransportEvent::disconnected(true));
  }
}

uint64_t EnetTransport::bytesSent() const { return bytesSentBefore_ + (host_ ? host_->totalSentData : 0); }

}  // namespace tarrow::net
