// Our ENet's batched socket calls (one sendmmsg per pass over a host's peers, recvmmsg for
// reads): whatever the batch size, every message reaches the peer it was meant for, whole
// and in order, in both directions. Messages of every size (one byte, one datagram, many
// fragments) and many peers per pass make the batches fill, flush early and carry
// datagrams over from one service to the next.
#include <gtest/gtest.h>
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarrow::rooms {
namespace {

constexpr int kClientHosts = 6;
constexpr int kPeersPerClient = 5;
constexpr int kMessagesPerPeer = 16;
/// Sizes around ENet's datagram (1,392 bytes of MTU by default) and well past it.
constexpr size_t kSizes[] = {1, 40, 700, 1300, 1392, 3000, 5000, 64};

/// The bytes of message `index` from peer `peer`: each byte depends on all three, so a datagram
/// delivered to the wrong peer, cut short or built from another's buffers does not match.
std::vector<uint8_t> messageBytes(int peer, int index) {
  std::vector<uint8_t> bytes(kSizes[static_cast<size_t>(index) % std::size(kSizes)]);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(peer * 31 + index * 7 + i * 13);
  return bytes;
}

struct BatchCase {
  const char* name;
  size_t serverBatch;  ///< 0: the server sends and receives one datagram per system call
  size_t clientBatch;  ///< likewise for every client host
};

class EnetSocketBatch : public ::testing::TestWithParam<BatchCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    any.port = 0;
    server_ = enet_host_create(&any, kClientHosts * kPeersPerClient, 2, 0, 0);
    ASSERT_NE(server_, nullptr);
    if (GetParam().serverBatch > 0) {
      ASSERT_EQ(enet_host_batch_socket_calls(server_, GetParam().serverBatch), 0);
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
      clients_.push_back(host);
      for (int p = 0; p < kPeersPerClient; ++p) {
        ENetPeer* peer = enet_host_connect(host, &to, 2, 0);
        ASSERT_NE(peer, nullptr);
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(peers_.size()));
        peers_.push_back({peer});
      }
    }
  }
  void TearDown() override {
    for (ENetHost* h : clients_) enet_host_destroy(h);
    if (server_) enet_host_destroy(server_);
    enet_deinitialize();
  }

  /// What one client peer has sent and heard back.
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
      if (event.type == ENET_EVENT_TYPE_RECEIVE && enet_peer_send(event.peer, event.channelID, event.packet) != 0)
        enet_packet_destroy(event.packet);
    }
    for (ENetHost* h : clients_) {
      for (int got = enet_host_service(h, &event, 0); got > 0; got = enet_host_check_events(h, &event)) {
        Peer& p = peers_[reinterpret_cast<uintptr_t>(event.peer->data)];
        if (event.type == ENET_EVENT_TYPE_CONNECT) p.connected = true;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) p.connected = false;
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        auto expected = messageBytes(static_cast<int>(reinterpret_cast<uintptr_t>(event.peer->data)), p.echoes++);
        if (event.packet->dataLength != expected.size() ||
            !std::equal(expected.begin(), expected.end(), event.packet->data))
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
};

TEST_P(EnetSocketBatch, EveryMessageComesBackWholeInOrderToItsSender) {
  ASSERT_TRUE(roundsUntil([&] {
    for (const Peer& p : peers_)
      if (!p.connected) return false;
    return true;
  })) << "not every peer connected";
  // All of it at once: each pass over the peers makes far more datagrams than a batch holds.
  for (size_t i = 0; i < peers_.size(); ++i)
    for (int m = 0; m < kMessagesPerPeer; ++m) {
      auto bytes = messageBytes(static_cast<int>(i), m);
      ASSERT_EQ(enet_peer_send(peers_[i].peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE)), 0);
    }
  bool all = roundsUntil([&] {
    for (const Peer& p : peers_)
      if (p.echoes < kMessagesPerPeer) return false;
    return true;
  });
  for (size_t i = 0; i < peers_.size(); ++i) {
    EXPECT_EQ(peers_[i].echoes, kMessagesPerPeer) << "peer " << i;
    EXPECT_EQ(peers_[i].mismatches, 0) << "peer " << i;
    EXPECT_TRUE(peers_[i].connected) << "peer " << i;
  }
  EXPECT_TRUE(all);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnetSocketBatch,
                         ::testing::Values(BatchCase{"Unbatched", 0, 0}, BatchCase{"ServerBatchesManyAtOnce", 64, 0},
                                           BatchCase{"BothSidesInBatchesOfFive", 5, 5},
                                           BatchCase{"ServerOneAtATimeClientsMany", 1, 64}),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarrow::rooms
