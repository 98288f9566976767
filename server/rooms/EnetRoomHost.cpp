#include "server/rooms/EnetRoomHost.h"

#include <enet/enet.h>

#include "platform/net/MessageCodec.h"
#include "platform/net/NetAddress.h"

namespace tarrow::rooms {

namespace {
constexpr int kShutdownGraceMs = 1000;

ConnectionId idOf(ENetPeer* peer) { return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(peer->data)); }
}  // namespace

EnetRoomHost::EnetRoomHost(EnetHostOptions options, Log& log) : options_(std::move(options)), log_(log) {
  enet_initialize();
}

EnetRoomHost::~EnetRoomHost() {
  stop();
  enet_deinitialize();
}

int64_t EnetRoomHost::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
}

std::string EnetRoomHost::address() const {
  auto parsed = net::parseAddress(options_.listen);
  return (parsed ? parsed->host : std::string("127.0.0.1")) + ":" + std::to_string(port_);
}

bool EnetRoomHost::start() {
  if (host_) return true;
  auto parsed = net::parseAddress(options_.listen);
  if (!parsed) {
    log_.errorf("cannot listen on '{}': not host:port", options_.listen);
    return false;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, parsed->host.c_str()) != 0 &&
      enet_address_set_host(&address, parsed->host.c_str()) != 0) {
    log_.errorf("cannot listen on '{}': unknown host", options_.listen);
    return false;
  }
  address.port = parsed->port;
  // A few peers beyond the limit, so a client over it hears "server full" instead of silence.
  size_t peers = std::min<size_t>(static_cast<size_t>(options_.limits.maxClients) + 16, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  host_ = enet_host_create(&address, peers, net::kChannelCount, 0, 0);
  if (!host_) {
    log_.errorf("cannot listen on '{}': address in use or not available", options_.listen);
    return false;
  }
  // The host's packet bound covers both ways: what clients may send is held lower by the core.
  host_->maximumPacketSize = static_cast<size_t>(options_.limits.maxOutgoingBytes());
  port_ = host_->address.port;
  started_ = std::chrono::steady_clock::now();
  core_ = std::make_unique<RoomServer>(options_.limits, log_);
  log_.infof("room server listening on {}", this->address());
  return true;
}

void EnetRoomHost::serviceOnce(int timeoutMs) {
  if (!host_) return;
  ENetEvent event;
  int waited = enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs));
  while (waited > 0) {
    int64_t now = nowMs();
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        char host[64] = {};
        if (enet_address_get_host_ip(&event.peer->address, host, sizeof host) != 0) host[0] = '\0';
        ConnectionId id = core_->open(now, host);
        event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        peers_[id] = event.peer;
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        ConnectionId id = idOf(event.peer);
        if (peers_.count(id)) {
          auto channel = event.channelID == 1 ? net::Channel::Stream : net::Channel::Reliable;
          core_->receive(id, channel, {event.packet->data, event.packet->dataLength}, now);
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        ConnectionId id = idOf(event.peer);
        if (peers_.erase(id)) core_->closed(id, now);
        event.peer->data = nullptr;
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    waited = enet_host_check_events(host_, &event);
  }
  core_->advance(nowMs());
  sendOutbox();
  enet_host_flush(host_);
  publishStats();
}

void EnetRoomHost::sendOutbox() {
  auto& outbox = core_->outbox();
  for (size_t i = 0; i < outbox.size();) {
    Outgoing& first = outbox[i];
    if (first.close) {
      auto it = peers_.find(first.to);
      if (it != peers_.end()) {
        enet_peer_disconnect_later(it->second, 0);
        it->second->data = nullptr;
        peers_.erase(it);
      }
      ++i;
      continue;
    }
    // One packet serves every recipient of the same message (ENet counts its references).
    enet_uint32 flags = first.channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(first.data->data(), first.data->size(), flags);
    size_t j = i;
    for (; j < outbox.size() && !outbox[j].close && outbox[j].data == first.data && outbox[j].channel == first.channel; ++j) {
      auto it = peers_.find(outbox[j].to);
      if (it != peers_.end() && enet_peer_send(it->second, static_cast<enet_uint8>(first.channel), packet) != 0) {
        core_->countDroppedSend();
        log_.errorf("message of {} bytes to connection {} not sent: the transport refused it", first.data->size(), first.to);
      }
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    i = j;
  }
  outbox.clear();
}

void EnetRoomHost::publishStats() {
  std::lock_guard lock(statsMutex_);
  stats_ = core_->stats();
}

ServerStats EnetRoomHost::stats() const {
  std::lock_guard lock(statsMutex_);
  return stats_;
}

void EnetRoomHost::runInBackground() {
  if (!host_ || thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] {
    while (!stopping_) serviceOnce(1);
  });
}

void EnetRoomHost::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (!host_) return;
  net::Bytes bye = net::encode(net::ServerMessage(net::down::Bye{net::ByeReason::ServerShutdown, "the server is shutting down"}));
  for (auto& [id, peer] : peers_) enet_peer_send(peer, 0, enet_packet_create(bye.data(), bye.size(), ENET_PACKET_FLAG_RELIABLE));
  // "Later": the disconnect goes out once the goodbye is acknowledged. An immediate one
  // overtakes it, and the client's ENet drops the goodbye it had not handed over yet, so the
  // client would report a lost connection instead of the shutdown.
  for (auto& [id, peer] : peers_) enet_peer_disconnect_later(peer, 0);
  enet_host_flush(host_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownGraceMs);
  ENetEvent event;
  while (!peers_.empty() && std::chrono::steady_clock::now() < deadline) {
    if (enet_host_service(host_, &event, 5) > 0) {
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) peers_.erase(idOf(event.peer));
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }
  for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);  // clients that never answered
  enet_host_destroy(host_);
  host_ = nullptr;
  peers_.clear();
  core_.reset();
  log_.info("room server stopped");
}

}  // namespace tarrow::rooms
