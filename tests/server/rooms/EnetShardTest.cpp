// The transport shards of the ENet front: how many peer slots each host serves, how the
// connections spread over them, and the rhythm of a shard's rounds under steady traffic.
// Clients here are bare ENet hosts, so the test decides which shard they share: every peer of
// one client host comes from the same address and port, which the kernel keeps on one shard.
#include <gtest/gtest.h>
#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <thread>

#include "platform/net/MessageCodec.h"
#include "server/rooms/EnetRoomHost.h"
#include "server/rooms/MetricsEndpoint.h"

namespace tarrow::rooms {
namespace {

bool waitFor(const std::function<bool()>& condition, double seconds, const std::function<void()>& step = [] {}) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    step();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return condition();
}

ServerLimits roomyLimits(int maxClients) {
  ServerLimits l;
  l.maxClients = maxClients;
  l.maxConnectionsPerAddress = 100000;  // every client here comes from 127.0.0.1
  l.helloTimeoutMs = 600000;            // bare connections stay without introducing themselves
  l.messagesPerSecond = l.messageBurst = l.bytesPerSecond = l.byteBurst = 1e9;
  return l;
}

/// One client socket with `peers` connections to the server, all on the same shard.
struct BareClient {
  ENetHost* host = nullptr;
  std::vector<ENetPeer*> peers;
  int connected = 0;
  int received = 0;

  BareClient(uint16_t port, int count) {
    host = enet_host_create(nullptr, static_cast<size_t>(count), net::kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    for (int i = 0; i < count; ++i) peers.push_back(enet_host_connect(host, &address, net::kChannelCount, 0));
  }
  ~BareClient() {
    for (ENetPeer* p : peers) enet_peer_reset(p);
    enet_host_destroy(host);
  }
  void service() {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) --connected;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        ++received;
        enet_packet_destroy(event.packet);
      }
    }
  }
  void send(ENetPeer* peer, const net::ClientMessage& message) {
    net::Bytes bytes = net::encode(message);
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }
};

class EnetShards : public ::testing::Test {
 protected:
  void start(int maxClients, int threads, bool batched = true) {
    EnetHostOptions options{"127.0.0.1:0", roomyLimits(maxClients), threads};
    options.batchSocketCalls = batched;
    host_ = std::make_unique<EnetRoomHost>(options, log_);
    ASSERT_TRUE(host_->start());
    host_->runInBackground();
  }
  int onServer() const {
    auto c = host_->connectionsPerShard();
    return std::accumulate(c.begin(), c.end(), 0);
  }
  void TearDown() override {
    if (host_) host_->stop();
  }
  Log log_{"rooms"};
  std::unique_ptr<EnetRoomHost> host_;
};

// Each host serves its share of the client limit plus a margin: far fewer slots than the
// server-wide figure the shards were once each given, and never past ENet's bound.
TEST_F(EnetShards, EachHostStartsWithItsShareOfTheClientsPlusAMargin) {
  struct Case {
    int maxClients, threads;
  } cases[] = {{100, 1}, {100, 2}, {4000, 4}, {4000, 6}, {15000, 6}, {20000, 1}};
  for (auto [maxClients, threads] : cases) {
    SCOPED_TRACE(testing::Message() << maxClients << " clients over " << threads << " shards");
    start(maxClients, threads);
    int share = (maxClients + 16 + threads - 1) / threads;  // those over the limit must still hear "server full"
    for (const ShardReport& r : host_->shardReports()) {
      EXPECT_GE(r.slots, std::min(share, kMaxPeersPerShard));
      EXPECT_LE(r.slots, std::min(share + share / 8 + 32, kMaxPeersPerShard));
      if (threads > 1) {
        EXPECT_LT(r.slots, std::min(maxClients + 16, kMaxPeersPerShard));
      }
    }
    host_->stop();
  }
}

// A shard that draws more connections than its slots widens and takes them all while the
// server has room, and the operator sees the widest shard against the bound.
TEST_F(EnetShards, AShardThatDrawsMoreThanItsShareWidensInsteadOfRefusing) {
  start(100, 2);
  int initial = host_->shardReports()[0].slots;
  ASSERT_LT(initial, 100);
  BareClient client(host_->port(), 100);  // one socket: all on the same shard
  EXPECT_TRUE(waitFor([&] { return client.connected == 100 && onServer() == 100; }, 20.0, [&] { client.service(); }))
      << client.connected << " of 100 connected";
  auto reports = host_->shardReports();
  auto& full = reports[0].connections == 100 ? reports[0] : reports[1];
  auto& other = reports[0].connections == 100 ? reports[1] : reports[0];
  EXPECT_EQ(full.connections, 100);
  EXPECT_GT(full.slots, 100);
  EXPECT_LE(full.slots, kMaxPeersPerShard);
  EXPECT_EQ(other.slots, initial);

  ASSERT_TRUE(waitFor([&] { return host_->stats().shardConnectionsMost == 100; }, 5.0));
  std::string metrics = MetricsEndpoint::render(host_->stats(), "sa");
  EXPECT_NE(metrics.find("tarrow_rooms_transport_shards{region=\"sa\"} 2"), std::string::npos);
  EXPECT_NE(metrics.find("tarrow_rooms_shard_connections_most{region=\"sa\"} 100"), std::string::npos);
  EXPECT_NE(metrics.find("tarrow_rooms_shard_slots_most{region=\"sa\"} " + std::to_string(full.slots)), std::string::npos);
  EXPECT_NE(metrics.find("tarrow_rooms_shard_slots_bound{region=\"sa\"} 4095"), std::string::npos);
}

// Clients from many sockets fill every shard, none far from its share.
TEST_F(EnetShards, ConnectionsFromManySocketsFillTheShardsEvenly) {
  start(400, 2);
  std::vector<std::unique_ptr<BareClient>> clients;
  for (int i = 0; i < 80; ++i) clients.push_back(std::make_unique<BareClient>(host_->port(), 1));
  auto serviceAll = [&] {
    for (auto& c : clients) c->service();
  };
  ASSERT_TRUE(waitFor([&] { return onServer() == 80; }, 20.0, serviceAll)) << onServer() << " of 80 connected";
  for (int n : host_->connectionsPerShard()) EXPECT_GE(n, 20) << "a shard far below its share of 40";
}

// Under a steady stream a shard reads the socket once a round and hands what it read to the
// core before it reads again, and the core's answers go out in the rounds that follow.
TEST_F(EnetShards, UnderASteadyStreamEveryReadIsHandedToTheCoreBeforeTheNext) {
  start(100, 1);
  BareClient client(host_->port(), 16);
  ASSERT_TRUE(waitFor([&] { return client.connected == 16; }, 10.0, [&] { client.service(); }));
  for (size_t i = 0; i < client.peers.size(); ++i) {
    std::string name = "runner" + std::to_string(i);
    client.send(client.peers[i], net::up::Hello{net::kProtocolVersion, "test", name, name});
  }
  int pings = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) {
    ++pings;
    for (ENetPeer* p : client.peers) client.send(p, net::up::Ping{double(pings)});
    client.service();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // A welcome, the application's counts now and then, and a pong for every ping.
  EXPECT_TRUE(waitFor([&] { return client.received >= 16 * (pings + 1); }, 10.0, [&] { client.service(); }))
      << client.received << " answers to " << 16 * (pings + 1) << " messages";
  ShardReport r = host_->shardReports()[0];
  EXPECT_GT(r.reads, 100);
  // The shard runs on while the counts are read: the round in progress may have counted its
  // read and not yet its hand-over.
  EXPECT_GE(r.handOvers + 1, r.reads) << "reads piled up in a round before the core saw them";
  EXPECT_GT(r.commandRounds, 100);
  EXPECT_EQ(client.connected, 16) << "the stream must stay within the limits";
}

// The answers of one round leave in one system call when the shard batches (the transport
// metrics show it), and in one call each when it does not.
TEST_F(EnetShards, ARoundsDatagramsShareASystemCallOnlyWhenBatched) {
  for (bool batched : {true, false}) {
    SCOPED_TRACE(batched ? "batched" : "one call per datagram");
    start(100, 1, batched);
    BareClient client(host_->port(), 16);
    ASSERT_TRUE(waitFor([&] { return client.connected == 16; }, 10.0, [&] { client.service(); }));
    for (size_t i = 0; i < client.peers.size(); ++i) {
      std::string name = "runner" + std::to_string(i);
      client.send(client.peers[i], net::up::Hello{net::kProtocolVersion, "test", name, name});
    }
    for (int round = 1; round <= 20; ++round) {
      for (ENetPeer* p : client.peers) client.send(p, net::up::Ping{double(round)});
      client.service();
      ASSERT_TRUE(waitFor([&] { return client.received >= 16 * (round + 1); }, 10.0, [&] { client.service(); }));
    }
    host_->stop();
    ServerStats s = host_->stats();
    EXPECT_GE(s.datagramsOut, 16 * 21);
    if (batched) {
      EXPECT_LT(s.socketSendCalls * 2, s.datagramsOut) << "rounds of 16 answers went out one datagram per call";
    } else {
      EXPECT_EQ(s.socketSendCalls, s.datagramsOut);
    }
    EXPECT_GT(s.socketReceiveCalls, 0);
    host_.reset();
  }
}

}  // namespace
}  // namespace tarrow::rooms
