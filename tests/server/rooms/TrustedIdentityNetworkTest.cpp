// Identity tickets, large answers and the shutdown goodbye as real clients live them, over
// loopback and over ENet.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/crypto/IdentityTicket.h"
#include "TestNetwork.h"

namespace tarrow::rooms::test {
namespace {

using net::ClientState;
using net::DisconnectCause;

constexpr const char* kSecret = "network-test-secret";

// The lifetime is in seconds from now, so a negative one gives a ticket that has already expired.
// Passing another secret gives a ticket the server's own secret does not confirm.
std::string ticket(int64_t account, const std::string& nickname, const std::string& status = "",
                   int64_t lifetime = 600, const std::string& secret = kSecret) {
  return issueTicket({account, nickname, status, "nao", static_cast<int64_t>(std::time(nullptr)) + lifetime}, secret);
}

class TrustedNetwork : public ::testing::TestWithParam<std::string> {
 protected:
  // The server checks tickets with the same secret that ticket() signs with by default. The test
  // parameter only picks the transport, so both must behave alike.
  void SetUp() override {
    ServerLimits limits = testLimits();
    limits.ticketSecret = kSecret;
    net_ = GetParam() == "Loopback" ? makeLoopbackNetwork(limits) : makeEnetNetwork(limits);
  }
  bool until(const std::function<bool()>& condition, double timeout = 5.0) { return net_->runUntil(condition, timeout); }
  // The ticket is set before connecting, so it is there when the client introduces itself. Unlike
  // TestNetwork::connect this does not wait for the connection, since some tests expect it to be
  // refused.
  Client withTicket(const std::string& name, const std::string& t) {
    Client c = net_->add(name);
    c.room.setIdentityTicket(t);
    EXPECT_TRUE(c.room.connectUsingSettings());
    return c;
  }
  std::unique_ptr<TestNetwork> net_;
};

TEST_P(TrustedNetwork, AForgedOrExpiredTicketEndsTheConnectionWithTheIdentityCause) {
  // Three ways to fail: signed with another secret, expired five seconds ago, and no ticket at
  // all.
  Client forged = withTicket("ana", ticket(1, "ana", "adm", 600, "guessed"));
  Client expired = withTicket("bia", ticket(2, "bia", "", -5));
  Client none = withTicket("caio", "");
  for (Client* c : {&forged, &expired, &none}) {
    ASSERT_TRUE(until([&] { return c->room.state() == ClientState::Disconnected; })) << c->room.nickname();
    EXPECT_EQ(c->events.cause, DisconnectCause::IdentityRefused) << c->room.nickname();
    // The refusal has to come before the client is told it is connected, not after a short stay.
    EXPECT_FALSE(c->events.has("connectedToMaster"));
  }
}

TEST_P(TrustedNetwork, AConnectionMadeWhileTheTicketIsAskedForWaitsForItInsteadOfBeingRefused) {
  Client c = net_->add("ana");
  // Tells the client that a ticket is on its way, which separates this case from the empty ticket
  // refused in the test above.
  c.room.expectIdentityTicket();
  ASSERT_TRUE(c.room.connectUsingSettings());
  net_->runFor(0.5);  // the transport is up; the hello waits
  EXPECT_EQ(c.room.state(), ClientState::ConnectingToMasterServer);
  c.room.setIdentityTicket(ticket(1, "ana"));
  ASSERT_TRUE(until([&] { return c.room.state() == ClientState::ConnectedToMasterServer; }));
  EXPECT_EQ(c.events.cause, DisconnectCause::None) << "never turned away";

  // A ticket that cannot be had lets the hello go without one: an open server would take it.
  Client d = net_->add("bia");
  d.room.expectIdentityTicket();
  ASSERT_TRUE(d.room.connectUsingSettings());
  net_->runFor(0.5);
  d.room.identityTicketUnavailable();
  ASSERT_TRUE(until([&] { return d.room.state() == ClientState::Disconnected; }));
  // This server has a secret, so the hello without a ticket does arrive and is refused for its
  // identity.
  EXPECT_EQ(d.events.cause, DisconnectCause::IdentityRefused);
}

TEST_P(TrustedNetwork, TheTicketsNicknameIsTheUserIdAndItsStatusReachesTheOthers) {
  // The App calls itself "someone" while the ticket says "gabi"; the user id the client ends up
  // with shows which of the two the server used.
  Client gm = withTicket("someone", ticket(5, "gabi", "gm"));
  ASSERT_TRUE(until([&] { return gm.room.state() == ClientState::ConnectedToMasterServer; }));
  EXPECT_EQ(gm.room.userId(), "gabi");
  // The client claims "adm" but its ticket says "gm". The other player must see "gm", so the claim
  // is overwritten on the server and not just hidden locally.
  gm.room.localPlayerProperties() = {{"status", std::string("adm")}};
  ASSERT_TRUE(gm.room.createRoom("R", {}));
  Client other = withTicket("hugo", ticket(6, "hugo"));
  ASSERT_TRUE(until([&] { return other.room.state() == ClientState::ConnectedToMasterServer; }));
  ASSERT_TRUE(other.room.joinRoom("R"));
  // The room is null until the join is answered, so it is tested before the count. Waiting for two
  // players ensures the lookup below can find the first one.
  ASSERT_TRUE(until([&] { return other.room.room() && other.room.room()->playerCount() == 2; }));
  const net::Player* seen = other.room.room()->player(gm.room.localActor());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->customProperties.at("status"), net::Value(std::string("gm")));
}

TEST_P(TrustedNetwork, TheSameAccountConnectingAgainReplacesTheFirstConnection) {
  Client first = withTicket("ana", ticket(1, "ana"));
  ASSERT_TRUE(until([&] { return first.room.state() == ClientState::ConnectedToMasterServer; }));
  // Another App with another name, but the ticket carries account 1 again.
  Client second = withTicket("ana2", ticket(1, "ana"));
  ASSERT_TRUE(until([&] { return first.room.state() == ClientState::Disconnected; }));
  EXPECT_EQ(first.events.cause, DisconnectCause::Replaced);
  ASSERT_TRUE(until([&] { return second.room.state() == ClientState::ConnectedToMasterServer; }));
}

TEST_P(TrustedNetwork, TheFifthPlayerOfARoomFullOfPropertiesGetsItsJoinAnswer) {
  // ~7 KB of properties each: five of them together are past what one ENet packet held.
  net::PropertyMap heavy;
  // Seven values of 1000 characters make 7000 per player, so the answer to the fifth join
  // describes about 35,000 characters of properties.
  for (int i = 0; i < 7; ++i) heavy["p" + std::to_string(i)] = std::string(1000, 'x');
  std::vector<Client> players;
  for (int i = 0; i < 5; ++i) {
    std::string name = "p" + std::to_string(i);
    // Each player has its own account, 10 to 14; a shared one would replace the earlier connection
    // and the room would not fill.
    players.push_back(withTicket(name, ticket(10 + i, name)));
    // Taken anew in each round, because the next push_back may move the vector's elements.
    Client& c = players.back();
    ASSERT_TRUE(until([&] { return c.room.state() == ClientState::ConnectedToMasterServer; }));
    c.room.localPlayerProperties() = heavy;
    if (i == 0) ASSERT_TRUE(c.room.createRoom("R", {}));
    else ASSERT_TRUE(c.room.joinRoom("R"));
    // Each player is in before the next one starts, so the last join meets a room that already
    // holds the other four.
    ASSERT_TRUE(until([&] { return c.room.inRoom(); })) << name;
  }
  EXPECT_EQ(players.back().room.room()->playerCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Transports, TrustedNetwork, ::testing::Values("Loopback", "Enet"),
                         [](const auto& info) { return info.param; });

TEST(EnetShutdown, EveryClientHearsTheGoodbyeBeforeTheServerCloses) {
  // The default limits set no ticket secret here, so connect() gets in without a ticket.
  auto net = makeEnetNetwork();
  std::vector<Client> clients;
  for (int i = 0; i < 10; ++i) clients.push_back(net->connect("c" + std::to_string(i)));
  net->stopServer();
  for (auto& c : clients) {
    // The clients were already stepped while the server stopped; these two seconds only cover a
    // goodbye still being handled.
    ASSERT_TRUE(net->runUntil([&] { return c.room.state() == ClientState::Disconnected; }, 2.0)) << c.room.nickname();
    EXPECT_EQ(c.events.cause, DisconnectCause::ServerShutdown) << c.room.nickname();
  }
}

}  // namespace
}  // namespace tarrow::rooms::test
