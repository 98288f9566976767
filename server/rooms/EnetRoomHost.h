#pragma once
// The UDP front of a room server core, over ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced for state streams, on a port the OS chooses when asked for port 0.
//
// The transport work is sharded: `threads` ENet hosts share the one port (SO_REUSEPORT, so
// the kernel keeps each client on one of them), each on a thread of its own, and one core
// thread runs the room server core for all of them. A connection's messages go from its
// shard to the core in arrival order and the core's answers go back to that shard in the
// order the core made them, so every rule of the core (sender stamping, owner-only streams,
// limits, lobby and friend lookup across all connections) holds whatever shard a
// connection arrived on.
//
// Each shard's host serves its share of the clients plus a margin, not the server-wide
// figure: ENet walks every peer slot of a host on each service and flush. The kernel spreads
// connections over the shards by their addresses; a shard that draws more than its share
// widens (up to ENet's bound of 4,095 peers per host) instead of refusing a client.
//
// Most of a shard's work per datagram is the kernel's: its host sends the datagrams of one
// pass over its peers in one system call and reads up to a batch of them in one, and a pass
// visits only the peers with something to send rather than every slot.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "server/rooms/RoomServer.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace tarrow::rooms {

/// ENet's bound on the peers of one host.
constexpr int kMaxPeersPerShard = 4095;

/// Peer slots a shard starts with: its share of the clients (and of the few beyond the limit
/// who must hear "server full"), plus a margin for the unevenness of the kernel's spread.
int initialShardSlots(int maxClients, int shards);
/// How far a shard widens at a time once its connections reach near its slots.
int shardSlotMargin(int maxClients, int shards);

/// What one shard is doing, for tests, benchmarks and the operator.
struct ShardReport {
  int connections = 0;
  int slots = 0;             ///< peer slots its host serves now (at most kMaxPeersPerShard)
  int64_t reads = 0;         ///< passes over the socket that brought something in
  int64_t handOvers = 0;     ///< batches handed to the core
  int64_t commandRounds = 0; ///< rounds that carried out what the core had sent
};

struct EnetHostOptions {
  std::string listen = "127.0.0.1:0";
  ServerLimits limits;
  int threads = 1;  ///< transport shards, each an ENet host on the same port with a thread of its own
  /// Each shard sends a round's datagrams with one sendmmsg and reads with recvmmsg (our ENet's
  /// batch.c); off, one system call per datagram as plain ENet does. Same wire either way.
  bool batchSocketCalls = true;
  /// Each shard's passes over its peers visit only those with something queued, and every
  /// peer only every few milliseconds (our ENet's duepeers.c); off, every pass walks them all.
  bool walkDuePeersOnly = true;
};

class EnetRoomHost {
 public:
  EnetRoomHost(EnetHostOptions options, Log& log);
  ~EnetRoomHost();
  EnetRoomHost(const EnetRoomHost&) = delete;
  EnetRoomHost& operator=(const EnetRoomHost&) = delete;

  /// Binds the address on every shard; false (logged) when it cannot.
  bool start();
  uint16_t port() const { return port_; }
  std::string address() const;

  /// Serves one region with other nodes through `region` (before runInBackground).
  void joinRegion(Region* region) { core_->joinRegion(region); }
  /// Serves on threads of their own (the shards and the core) until stop().
  void runInBackground();
  /// Tells every client the server is shutting down, lets that go out, and closes.
  void stop();

  /// Has the core look at once for what the region answered (callable from any thread).
  void wakeCore();
  /// A copy safe to read from any thread.
  ServerStats stats() const;
  /// Connections each shard carries now (for tests and the operator).
  std::vector<int> connectionsPerShard() const;
  std::vector<ShardReport> shardReports() const;

 private:
  /// Where a connection lives: its shard and its peer there. ENet reuses peer slots, so
  /// a number the shard gives each connection (kept in the peer's user data) tells a later
  /// connection on the same slot apart.
  struct Route {
    int shard = 0;
    _ENetPeer* peer = nullptr;
    uintptr_t serial = 0;
  };
  /// What a shard hands the core.
  struct Inbound {
    enum Kind { Connect, Receive, Disconnect } kind = Receive;
    Route from;
    uint8_t channel = 0;
    _ENetPacket* packet = nullptr;  ///< Receive: the core destroys it
    uint32_t addressHost = 0;       ///< Connect: the peer's IPv4 address (network order)
  };
  /// What the core hands a shard.
  struct Command {
    Route to;
    net::Channel channel = net::Channel::Reliable;
    SharedBytes data;
    bool close = false;
  };
  /// One transport thread's host and wake-up descriptor, both released with it.
  struct Shard {
    ~Shard();
    _ENetHost* host = nullptr;
    int wakeFd = -1;
    std::thread thread;
    std::mutex mutex;
    std::vector<Command> commands;  ///< guarded by mutex
    std::atomic<int> connections{0};
    std::atomic<int> slots{0};
    std::atomic<int64_t> reads{0}, handOvers{0}, commandRounds{0};
    uintptr_t lastSerial = 0;  ///< the shard thread's own
    std::atomic<int64_t> datagramsIn{0}, wireBytesIn{0}, datagramsOut{0}, wireBytesOut{0}, sendsDropped{0};
    std::atomic<int64_t> sendCalls{0}, receiveCalls{0};
  };

  int64_t nowMs() const;
  _ENetHost* openShardHost(bool sharePort, uint32_t host, uint16_t port);
  void runShard(Shard& shard, int index);
  void widenIfNearlyFull(Shard& shard, const _ENetPeer* arrived);
  void execute(Shard& shard, std::vector<Command>& commands);
  void countWire(Shard& shard);
  void runCore();
  void handle(const Inbound& in, int64_t now);
  void routeOutbox();
  void publishStats();

  EnetHostOptions options_;
  Log& log_;
  std::vector<std::unique_ptr<Shard>> shards_;
  uint16_t port_ = 0;
  std::unique_ptr<RoomServer> core_;
  std::chrono::steady_clock::time_point started_;
  std::atomic<bool> stopping_{false};

  // Shards → core.
  std::mutex inboundMutex_;
  std::condition_variable inboundReady_;
  std::vector<Inbound> inbound_;  ///< guarded by inboundMutex_
  bool woken_ = false;            ///< guarded by inboundMutex_
  std::thread coreThread_;

  // Owned by the core thread while running (by the caller once stopped).
  std::unordered_map<ConnectionId, Route> routes_;
  std::unordered_map<_ENetPeer*, ConnectionId> byPeer_;
  int64_t lastPublishMs_ = -1'000'000;
  int64_t refusedLogged_ = 0;  ///< sends the transport refused, as far as the log has told

  mutable std::mutex statsMutex_;
  ServerStats stats_;
};

}  // namespace tarrow::rooms
