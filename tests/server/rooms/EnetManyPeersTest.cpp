// Our ENet's additions for a host with many peers: batched socket calls (one sendmmsg per
// pass over the peers, recvmmsg for reads) and passes that visit only the peers with
// something to send (every peer only every few milliseconds, for resends, pings and
// time-outs). Whatever the combination, every message reaches the peer it was meant for,
// whole and in order, in both directions, also when datagrams are lost; and what is due by
// time alone (a resend, a disconnection waiting for its acknowledgement, a time-out) still
// happens. Messages of every size and many peers per pass make the batches fill, flush
// early and carry datagrams over from one service to the next.
#include <gtest/gtest.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarrow::rooms {
namespace {

constexpr int kClientHosts = 6;
constexpr int kPeersPerClient = 5;
constexpr int kMessagesPerPeer = 16;
/// Sizes around ENet's datagram (1,392 bytes of MTU by default) and well past it.
constexpr size_t kSizes[] = {1, 40, 700, 1300, 1392, 3000, 5000, 64};
constexpr enet_uint32 kFullPassMs = 5;

/// The bytes of message `index` from peer `peer`: each byte depends on all three, so a datagram
/// delivered to the wrong peer, cut short or built from another's buffers does not match.
std::vector<uint8_t> messageBytes(int peer, int index) {
  std::vector<uint8_t> bytes(kSizes[static_cast<size_t>(index) % std::size(kSizes)]);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(peer * 31 + index * 7 + i * 13);
  return bytes;
}

/// Client hosts lose every Nth datagram they receive once this is set (0: none).
int dropEvery = 0;
int datagramsSeen = 0;
int ENET_CALLBACK loseSome(ENetHost*, ENetEvent*) {
  return dropEvery > 0 && ++datagramsSeen % dropEvery == 0 ? 1 : 0;  // 1: taken, never reaches the protocol
}

struct HostCase {
  const char* name;
  size_t serverBatch;  ///< 0: the server sends and receives one datagram per system call
  size_t clientBatch;  ///< likewise for every client host
  bool duePeersOnly;   ///< the server's passes visit only the peers with something queued
  int clientLoss;      ///< clients lose every Nth datagram they receive (0: none)
};

class EnetManyPeers : public ::testing::TestWithParam<HostCase> {
 protected:
  void SetUp() override {
    dropEvery = datagramsSeen = 0;
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    server_ = enet_host_create(&any, kClientHosts * kPeersPerClient, 2, 0, 0);
    ASSERT_NE(server_, nullptr);
    if (GetParam().serverBatch > 0) {
      ASSERT_EQ(enet_host_batch_socket_calls(server_, GetParam().serverBatch), 0);
    }
    if (GetParam().duePeersOnly) {
      ASSERT_EQ(enet_host_walk_due_peers(server_, kFullPassMs), 0);
    }
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = server_->address.port;
    for (int c = 0; c < kClientHosts; ++c) {
      ENetHost* host = enet_host_create(nullptr, kPeersPerClient, 2, 0, 0);
      ASSERT_NE(host, nullptr);
      if (GetParam().clientBatch > 0) {
        ASSERT_EQ(enet_host_batch_socket_calls(host, GetParam().clientBatch), 0);
      }
      host->intercept = loseSome;
      clients_.push_back(host);
      for (int p = 0; p < kPeersPerClient; ++p) {
        ENetPeer* peer = enet_host_connect(host, &to, 2, 0);
        ASSERT_NE(peer, nullptr);
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(peers_.size()));
        peers_.push_back({peer});
      }
    }
    ASSERT_TRUE(roundsUntil([&] {
      return serverPeers_.size() == peers_.size() &&
             std::all_of(peers_.begin(), peers_.end(), [](const Peer& p) { return p.connected; });
    })) << "not every peer connected";
    dropEvery = GetParam().clientLoss;
  }
  void TearDown() override {
    dropEvery = 0;
    for (ENetHost* h : clients_) enet_host_destroy(h);
    if (server_) enet_host_destroy(server_);
    enet_deinitialize();
  }

  /// What one client peer has heard back, and what the server made of its connection.
  struct Peer {
    ENetPeer* peer = nullptr;
    bool connected = false;
    int echoes = 0;
    int mismatches = 0;
  };

  /// Every host serviced once; the server sends each message straight back to its sender.
  void round() {
    ENetEvent event;
    for (int got = enet_host_service(server_, &event, 0); got > 0; got = enet_host_check_events(server_, &event)) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) serverPeers_.push_back(event.peer);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) ++serverDisconnects_;
      if (event.type == ENET_EVENT_TYPE_RECEIVE && enet_peer_send(event.peer, event.channelID, event.packet) != 0)
        enet_packet_destroy(event.packet);
    }
    for (ENetHost* h : clients_) {
      for (int got = enet_host_service(h, &event, 0); got > 0; got = enet_host_check_events(h, &event)) {
        auto index = reinterpret_cast<uintptr_t>(event.peer->data);
        Peer& p = peers_[index];
        if (event.type == ENET_EVENT_TYPE_CONNECT) p.connected = true;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) p.connected = false;
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        auto expected = messageBytes(static_cast<int>(index), p.echoes++);
        if (event.packet->dataLength != expected.size() || !std::equal(expected.begin(), expected.end(), event.packet->data))
          ++p.mismatches;
        enet_packet_destroy(event.packet);
      }
    }
  }

  /// Rounds until the condition holds or 20 s have passed (a bound, not a measure).
  template <class Condition>
  bool roundsUntil(Condition done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) round();
    return done();
  }

  ENetHost* server_ = nullptr;
  std::vector<ENetHost*> clients_;
  std::vector<Peer> peers_;
  std::vector<ENetPeer*> serverPeers_;
  int serverDisconnects_ = 0;
};

TEST_P(EnetManyPeers, EveryMessageComesBackWholeInOrderToItsSender) {
  // All of it at once: each pass over the peers makes far more datagrams than a batch holds,
  // and more than a peer's window lets out at once.
  for (size_t i = 0; i < peers_.size(); ++i)
    for (int m = 0; m < kMessagesPerPeer; ++m) {
      auto bytes = messageBytes(static_cast<int>(i), m);
      ASSERT_EQ(enet_peer_send(peers_[i].peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE)), 0);
    }
  bool all = roundsUntil([&] {
    return std::all_of(peers_.begin(), peers_.end(), [](const Peer& p) { return p.echoes >= kMessagesPerPeer; });
  });
  for (size_t i = 0; i < peers_.size(); ++i) {
    EXPECT_EQ(peers_[i].echoes, kMessagesPerPeer) << "peer " << i;
    EXPECT_EQ(peers_[i].mismatches, 0) << "peer " << i;
    EXPECT_TRUE(peers_[i].connected) << "peer " << i;
  }
  EXPECT_TRUE(all);
  EXPECT_EQ(serverDisconnects_, 0);
}

// What only time brings: a polite disconnection completes once its acknowledgement is in, and a
// client that vanished without a word is timed out once what was sent to it goes unanswered.
TEST_P(EnetManyPeers, DisconnectionsAndTimeOutsStillHappen) {
  ASSERT_EQ(serverPeers_.size(), peers_.size());
  // The first client host vanishes: its peers stop answering without telling the server.
  for (int i = 0; i < kPeersPerClient; ++i) enet_peer_reset(peers_[static_cast<size_t>(i)].peer);
  for (ENetPeer* sp : serverPeers_) {
    enet_peer_timeout(sp, 0, 200, 600);
    const uint8_t last[] = {'b', 'y', 'e'};
    enet_peer_send(sp, 0, enet_packet_create(last, sizeof last, ENET_PACKET_FLAG_RELIABLE));
    enet_peer_disconnect_later(sp, 0);
  }
  bool done = roundsUntil([&] {
    return serverDisconnects_ == static_cast<int>(peers_.size()) &&
           std::none_of(peers_.begin() + kPeersPerClient, peers_.end(), [](const Peer& p) { return p.connected; });
  });
  EXPECT_TRUE(done) << serverDisconnects_ << " of " << peers_.size() << " connections ended on the server";
  for (size_t i = kPeersPerClient; i < peers_.size(); ++i) {
    EXPECT_FALSE(peers_[i].connected) << "peer " << i << " never heard the disconnection";
    EXPECT_EQ(peers_[i].echoes, 1) << "peer " << i << " lost the message sent before it";  // "bye" counts as one
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, EnetManyPeers,
                         ::testing::Values(HostCase{"PlainEnet", 0, 0, false, 0},
                                           HostCase{"ServerBatchesManyAtOnce", 64, 0, false, 0},
                                           HostCase{"BothSidesInBatchesOfFive", 5, 5, false, 0},
                                           HostCase{"ServerOneAtATimeClientsMany", 1, 64, false, 0},
                                           HostCase{"ServerVisitsDuePeersOnly", 0, 0, true, 0},
                                           HostCase{"DuePeersAndBatches", 64, 5, true, 0},
                                           HostCase{"DuePeersBatchesAndLoss", 64, 5, true, 7},
                                           HostCase{"PlainEnetWithLoss", 0, 0, false, 7}),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::rooms
