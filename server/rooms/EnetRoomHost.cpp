#include "server/rooms/EnetRoomHost.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/net/MessageCodec.h"
#include "platform/net/NetAddress.h"

namespace tarrow::rooms {

namespace {
constexpr int kShutdownGraceMs = 1000;
/// Room for bursts: thousands of peers answering at the same moment must not overflow the
/// socket before the loop comes round to read (the kernel caps this at net.core.rmem_max).
constexpr int kSocketBufferBytes = 8 << 20;
/// Peers beyond the client limit, so a client over it hears "server full" instead of silence.
constexpr int kOverLimitPeers = 16;
/// A shard wakes for every datagram and every hand-over from the core; beyond those, ENet's
/// resends, pings and time-outs need its host serviced about this often.
constexpr int kShardIdleWaitMs = 10;
/// The core's own timers (hello time-outs, expiries, periodic pushes) step in 20 ms.
constexpr int kCoreIdleWaitMs = 5;
constexpr int64_t kStatsPublishMs = 50;
/// Datagrams each way in one system call of a shard (two buffers of ENet's largest datagram
/// each, about 0.5 MB a shard).
constexpr size_t kSocketBatchDatagrams = 64;
/// A shard's passes over its peers visit only those with something queued; every peer is
/// visited this often, for ENet's resends, pings and time-outs.
constexpr enet_uint32 kFullPeerPassMs = 5;

/// ENet thins out a peer's unreliable packets whenever its round-trip time rises above the
/// usual, which under load silently drops state updates that are small and already
/// rate-bound. Never decelerating keeps every update; the configuration also reaches the
/// client's side of the connection, so its updates to us are kept too.
void keepStreamsUnthrottled(ENetPeer* peer) {
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

/// Datagrams the kernel has dropped on this socket since it was opened (full receive buffer).
int64_t socketDrops(ENetSocket socket) {
  uint32_t info[SK_MEMINFO_VARS] = {};
  socklen_t length = sizeof(info);
  if (getsockopt(socket, SOL_SOCKET, SO_MEMINFO, info, &length) != 0 || length <= SK_MEMINFO_DROPS * sizeof(uint32_t)) return 0;
  return info[SK_MEMINFO_DROPS];
}

void wake(int fd) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}
}  // namespace

static_assert(kMaxPeersPerShard == ENET_PROTOCOL_MAXIMUM_PEER_ID);

int shardSlotMargin(int maxClients, int shards) {
  int share = (std::max(maxClients, 0) + kOverLimitPeers + shards - 1) / std::max(shards, 1);
  return std::max(32, share / 16);
}

int initialShardSlots(int maxClients, int shards) {
  int share = (std::max(maxClients, 0) + kOverLimitPeers + shards - 1) / std::max(shards, 1);
  return std::min(kMaxPeersPerShard, share + shardSlotMargin(maxClients, shards));
}

EnetRoomHost::EnetRoomHost(EnetHostOptions options, Log& log) : options_(std::move(options)), log_(log) {
  options_.threads = std::clamp(options_.threads, 1, 64);
  enet_initialize();
}

EnetRoomHost::Shard::~Shard() {
  if (host) enet_host_destroy(host);
  if (wakeFd >= 0) close(wakeFd);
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

ENetHost* EnetRoomHost::openShardHost(bool sharePort, uint32_t hostIp, uint16_t port) {
  // Created unbound, so the socket can join the shared port before it binds. Every slot up to
  // ENet's bound is allocated (a few hundred bytes each), but the host serves, and walks, only
  // the first peerCount of them: a shard widens by raising it (see widenIfNearlyFull).
  ENetHost* host = enet_host_create(nullptr, kMaxPeersPerShard, net::kChannelCount, 0, 0);
  if (!host) return nullptr;
  if (options_.walkDuePeersOnly && enet_host_walk_due_peers(host, kFullPeerPassMs) != 0)
    log_.warning("every pass walks every peer: no memory for the list of due peers");
  host->peerCount = static_cast<size_t>(initialShardSlots(options_.limits.maxClients, options_.threads));
  int one = 1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = hostIp;
  sa.sin_port = htons(port);
  socklen_t length = sizeof sa;
  if ((sharePort && setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) ||
      bind(host->socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(host->socket, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
    enet_host_destroy(host);
    return nullptr;
  }
  host->address.host = sa.sin_addr.s_addr;
  host->address.port = ntohs(sa.sin_port);
  // The host's packet bound covers both ways: what clients may send is held lower by the core.
  host->maximumPacketSize = static_cast<size_t>(options_.limits.maxOutgoingBytes());
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
  if (options_.batchSocketCalls && enet_host_batch_socket_calls(host, kSocketBatchDatagrams) != 0)
    log_.warning("sending and receiving one datagram per system call: this system cannot batch them");
  return host;
}

bool EnetRoomHost::start() {
  if (!shards_.empty()) return true;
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
  // The port is shared only when there are several shards: a lone socket keeps it to itself.
  bool share = options_.threads > 1;
  uint16_t port = parsed->port;
  for (int i = 0; i < options_.threads; ++i) {
    auto shard = std::make_unique<Shard>();
    shard->host = openShardHost(share, address.host, port);
    shard->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!shard->host || shard->wakeFd < 0) {
      shards_.clear();
      log_.errorf("cannot listen on '{}': address in use or not available", options_.listen);
      return false;
    }
    port = shard->host->address.port;  // the first shard's choice, when asked for port 0
    shard->slots = static_cast<int>(shard->host->peerCount);
    shards_.push_back(std::move(shard));
  }
  port_ = port;
  started_ = std::chrono::steady_clock::now();
  core_ = std::make_unique<RoomServer>(options_.limits, log_);
  log_.infof("room server listening on {} ({} transport thread{})", this->address(), options_.threads,
             options_.threads == 1 ? "" : "s");
  return true;
}

// ---- the shards --------------------------------------------------------------------------

void EnetRoomHost::runShard(Shard& shard, int index) {
  std::vector<Command> commands;
  std::vector<Inbound> arrived;
  pollfd fds[2] = {{shard.host->socket, POLLIN, 0}, {shard.wakeFd, POLLIN, 0}};
  bool busy = false;
  while (!stopping_) {
    // Only a round that found nothing to do waits: under traffic the next one starts at once.
    poll(fds, 2, busy ? 0 : kShardIdleWaitMs);
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      [[maybe_unused]] ssize_t n = read(shard.wakeFd, &count, sizeof count);
    }
    {
      std::lock_guard lock(shard.mutex);
      commands.swap(shard.commands);
    }
    busy = !commands.empty();
    if (busy) ++shard.commandRounds;
    execute(shard, commands);
    // One pass over the socket a round (ENet reads at most 256 datagrams in one), and all it
    // brought goes to the core before the next pass: however steady the traffic, a round
    // stays short and what was read never waits for the socket to fall quiet.
    ENetEvent event;
    int got = enet_host_service(shard.host, &event, 0);
    // A service that read the socket to its end has sent the acknowledgements and everything
    // else due, in its pass over the peers after reading; one that stopped at a connection or
    // a disconnection (those come first, the received messages last) may not have.
    bool sentAfterReading = got == 0 || (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE);
    if (got > 0) ++shard.reads;
    while (got > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) event.peer->data = reinterpret_cast<void*>(++shard.lastSerial);
      Route from{index, event.peer, reinterpret_cast<uintptr_t>(event.peer->data)};
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          keepStreamsUnthrottled(event.peer);
          widenIfNearlyFull(shard, event.peer);
          ++shard.connections;
          arrived.push_back({Inbound::Connect, from, 0, nullptr, event.peer->address.host});
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          arrived.push_back({Inbound::Receive, from, event.channelID, event.packet});
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          --shard.connections;
          arrived.push_back({Inbound::Disconnect, from, 0, nullptr});
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
      got = enet_host_check_events(shard.host, &event);
    }
    if (!arrived.empty()) {
      {
        std::lock_guard lock(inboundMutex_);
        inbound_.insert(inbound_.end(), arrived.begin(), arrived.end());
      }
      inboundReady_.notify_one();
      ++shard.handOvers;
      arrived.clear();
      busy = true;
    }
    if (!sentAfterReading) enet_host_flush(shard.host);
    countWire(shard);
  }
}

void EnetRoomHost::widenIfNearlyFull(Shard& shard, const ENetPeer* arrived) {
  // ENet gives a new connection the lowest free slot, so one that lands near the top means
  // the slots below are taken. Widening before the last one is gone keeps the connections
  // that come next (or retry after finding the host full) from being turned away.
  ENetHost* host = shard.host;
  int margin = shardSlotMargin(options_.limits.maxClients, options_.threads);
  auto slot = static_cast<size_t>(arrived - host->peers);
  if (slot + static_cast<size_t>(margin / 2) < host->peerCount || host->peerCount >= kMaxPeersPerShard) return;
  host->peerCount = std::min<size_t>(kMaxPeersPerShard, host->peerCount + static_cast<size_t>(margin));
  shard.slots = static_cast<int>(host->peerCount);
}

void EnetRoomHost::execute(Shard& shard, std::vector<Command>& commands) {
  // Still the connection the core meant: ENet may have handed the slot to a newer one.
  auto current = [](const Route& r) {
    return reinterpret_cast<uintptr_t>(r.peer->data) == r.serial && r.peer->state == ENET_PEER_STATE_CONNECTED;
  };
  for (size_t i = 0; i < commands.size();) {
    Command& first = commands[i];
    if (first.close) {
      if (current(first.to)) enet_peer_disconnect_later(first.to.peer, 0);
      ++i;
      continue;
    }
    // One packet serves every recipient of the same message (ENet counts its references).
    enet_uint32 flags = first.channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(first.data->data(), first.data->size(), flags);
    size_t j = i;
    for (; j < commands.size() && !commands[j].close && commands[j].data == first.data && commands[j].channel == first.channel; ++j)
      if (current(commands[j].to) && enet_peer_send(commands[j].to.peer, static_cast<enet_uint8>(first.channel), packet) != 0)
        ++shard.sendsDropped;
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    i = j;
  }
  commands.clear();
}

void EnetRoomHost::countWire(Shard& shard) {
  // ENet's own totals are 32-bit: move them into ours before they wrap.
  ENetHost* h = shard.host;
  shard.datagramsIn += h->totalReceivedPackets;
  shard.wireBytesIn += h->totalReceivedData;
  shard.datagramsOut += h->totalSentPackets;
  shard.wireBytesOut += h->totalSentData;
  shard.sendCalls += h->totalSendCalls;
  shard.receiveCalls += h->totalReceiveCalls;
  h->totalReceivedPackets = h->totalReceivedData = h->totalSentPackets = h->totalSentData = 0;
  h->totalSendCalls = h->totalReceiveCalls = 0;
}

// ---- the core ----------------------------------------------------------------------------

void EnetRoomHost::runCore() {
  std::vector<Inbound> batch;
  while (!stopping_) {
    {
      std::unique_lock lock(inboundMutex_);
      inboundReady_.wait_for(lock, std::chrono::milliseconds(kCoreIdleWaitMs),
                             [this] { return !inbound_.empty() || woken_ || stopping_; });
      batch.swap(inbound_);
      woken_ = false;
    }
    int64_t now = nowMs();
    for (const auto& in : batch) handle(in, now);
    batch.clear();
    core_->advance(now);
    routeOutbox();
    if (now - lastPublishMs_ >= kStatsPublishMs) {
      lastPublishMs_ = now;
      publishStats();
    }
  }
}

void EnetRoomHost::wakeCore() {
  {
    std::lock_guard lock(inboundMutex_);
    woken_ = true;
  }
  inboundReady_.notify_one();
}

void EnetRoomHost::handle(const Inbound& in, int64_t now) {
  auto known = byPeer_.find(in.from.peer);
  bool same = known != byPeer_.end() && routes_.at(known->second).serial == in.from.serial;
  switch (in.kind) {
    case Inbound::Connect: {
      ENetAddress address{};
      address.host = in.addressHost;
      char host[64] = {};
      if (enet_address_get_host_ip(&address, host, sizeof host) != 0) host[0] = '\0';
      ConnectionId id = core_->open(now, host);
      routes_[id] = in.from;
      byPeer_[in.from.peer] = id;
      break;
    }
    case Inbound::Receive:
      if (same) {
        auto channel = in.channel == 1 ? net::Channel::Stream : net::Channel::Reliable;
        core_->receive(known->second, channel, {in.packet->data, in.packet->dataLength}, now);
      }
      enet_packet_destroy(in.packet);
      break;
    case Inbound::Disconnect:
      if (same) {
        ConnectionId id = known->second;
        byPeer_.erase(known);
        routes_.erase(id);
        core_->closed(id, now);
      }
      break;
  }
}

void EnetRoomHost::routeOutbox() {
  auto& outbox = core_->outbox();
  if (outbox.empty()) return;
  std::vector<std::vector<Command>> perShard(shards_.size());
  for (Outgoing& o : outbox) {
    auto it = routes_.find(o.to);
    if (it == routes_.end()) continue;
    Route route = it->second;
    if (o.close) {
      byPeer_.erase(route.peer);
      routes_.erase(it);
    }
    perShard[static_cast<size_t>(route.shard)].push_back({route, o.channel, std::move(o.data), o.close});
  }
  outbox.clear();
  for (size_t i = 0; i < shards_.size(); ++i) {
    if (perShard[i].empty()) continue;
    Shard& shard = *shards_[i];
    {
      std::lock_guard lock(shard.mutex);
      if (shard.commands.empty()) shard.commands.swap(perShard[i]);
      else shard.commands.insert(shard.commands.end(), perShard[i].begin(), perShard[i].end());
    }
    wake(shard.wakeFd);
  }
}

void EnetRoomHost::publishStats() {
  ServerStats next = core_->stats();
  int64_t refused = 0;
  for (auto& s : shards_) refused += s->sendsDropped;
  // The shards count what ENet refused; the log is the core thread's to write.
  if (refused > refusedLogged_)
    log_.errorf("{} messages not sent since the last report: the transport refused them", refused - refusedLogged_);
  refusedLogged_ = refused;
  for (auto& s : shards_) {
    next.datagramsIn += s->datagramsIn;
    next.wireBytesIn += s->wireBytesIn;
    next.datagramsOut += s->datagramsOut;
    next.wireBytesOut += s->wireBytesOut;
    next.socketSendCalls += s->sendCalls;
    next.socketReceiveCalls += s->receiveCalls;
    next.sendsDropped += s->sendsDropped;
    next.socketReceiveDrops += socketDrops(s->host->socket);
    next.shardConnectionsMost = std::max<int64_t>(next.shardConnectionsMost, s->connections);
    next.shardSlotsMost = std::max<int64_t>(next.shardSlotsMost, s->slots);
  }
  next.shards = static_cast<int64_t>(shards_.size());
  next.shardSlotsBound = kMaxPeersPerShard;
  std::lock_guard lock(statsMutex_);
  stats_ = next;
}

ServerStats EnetRoomHost::stats() const {
  std::lock_guard lock(statsMutex_);
  return stats_;
}

std::vector<int> EnetRoomHost::connectionsPerShard() const {
  std::vector<int> out;
  for (auto& s : shards_) out.push_back(s->connections);
  return out;
}

std::vector<ShardReport> EnetRoomHost::shardReports() const {
  std::vector<ShardReport> out;
  for (auto& s : shards_) out.push_back({s->connections, s->slots, s->reads, s->handOvers, s->commandRounds});
  return out;
}

// ---- running and stopping ----------------------------------------------------------------

void EnetRoomHost::runInBackground() {
  if (shards_.empty() || coreThread_.joinable()) return;
  stopping_ = false;
  for (size_t i = 0; i < shards_.size(); ++i) {
    Shard& shard = *shards_[i];
    shard.thread = std::thread([this, &shard, i] { runShard(shard, static_cast<int>(i)); });
  }
  coreThread_ = std::thread([this] { runCore(); });
}

void EnetRoomHost::stop() {
  stopping_ = true;
  inboundReady_.notify_all();
  if (coreThread_.joinable()) coreThread_.join();
  for (auto& s : shards_)
    if (s->thread.joinable()) s->thread.join();
  if (shards_.empty()) return;
  // Everything is this thread's now: finish what the core had not seen, then say goodbye.
  int64_t now = nowMs();
  for (const auto& in : inbound_) handle(in, now);
  inbound_.clear();
  core_->outbox().clear();
  for (auto& s : shards_) {
    std::lock_guard lock(s->mutex);
    s->commands.clear();
    countWire(*s);
  }
  publishStats();
  net::Bytes bye = net::encode(net::ServerMessage(net::down::Bye{net::ByeReason::ServerShutdown, "the server is shutting down"}));
  for (auto& [id, route] : routes_)
    enet_peer_send(route.peer, 0, enet_packet_create(bye.data(), bye.size(), ENET_PACKET_FLAG_RELIABLE));
  // "Later": the disconnect goes out once the goodbye is acknowledged. An immediate one
  // overtakes it, and the client's ENet drops the goodbye it had not handed over yet, so the
  // client would report a lost connection instead of the shutdown.
  for (auto& [id, route] : routes_) enet_peer_disconnect_later(route.peer, 0);
  for (auto& s : shards_) enet_host_flush(s->host);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownGraceMs);
  while (!routes_.empty() && std::chrono::steady_clock::now() < deadline) {
    for (auto& s : shards_) {
      ENetEvent event;
      while (enet_host_service(s->host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
          if (auto it = byPeer_.find(event.peer); it != byPeer_.end()) {
            routes_.erase(it->second);
            byPeer_.erase(it);
          }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (auto& [id, route] : routes_) enet_peer_disconnect_now(route.peer, 0);  // clients that never answered
  shards_.clear();
  routes_.clear();
  byPeer_.clear();
  core_.reset();
  log_.info("room server stopped");
}

}  // namespace tarrow::rooms
