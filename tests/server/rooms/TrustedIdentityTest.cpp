// The room server with a ticket secret: who a connection is comes from the backend's
// identity ticket, and what a client may write follows from it.
#include <gtest/gtest.h>

#include <ctime>

#include "CoreDriver.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/IdentityTicket.h"
#include "server/rooms/MetricsEndpoint.h"

namespace tarrow::rooms::test {
namespace {

using namespace tarrow::net;

constexpr const char* kSecret = "room-test-secret";

ServerLimits trusting() {
  ServerLimits l;
  l.ticketSecret = kSecret;
  return l;
}

// The lifetime counts in seconds from now, and a negative one is already over. The remaining
// defaults give a valid ticket for a player with no status who is not verified.
std::string ticketFor(int64_t account, const std::string& nickname, const std::string& status = "",
                      const std::string& verified = "nao", int64_t lifetime = 600, const std::string& secret = kSecret) {
  return issueTicket({account, nickname, status, verified, static_cast<int64_t>(std::time(nullptr)) + lifetime}, secret);
}

// Null when the key is missing, so a test that dereferences the result relies on the key being
// there. The pointer reaches into the record and lasts no longer than it.
const Value* property(const PlayerRecord& p, const std::string& key) {
  auto it = p.properties.find(key);
  return it == p.properties.end() ? nullptr : &it->second;
}

class TrustedIdentity : public ::testing::Test {
 protected:
  CoreDriver core{trusting()};

  /// Connected with a ticket and in room R (created with a player time-to-live).
  ConnectionId inRoom(int64_t account, const std::string& nickname, const std::string& status = "") {
    ConnectionId c = core.connectWithTicket(ticketFor(account, nickname, status));
    RoomSettings s;
    // Keeps the place of a player whose connection is lost for a minute, which the tests about
    // returning to a room depend on.
    s.playerTtlMs = 60000;
    // The first caller creates R and later callers join it, so the time-to-live comes from the
    // first call in a test.
    if (core.server.findRoom("R")) core.send(c, up::JoinRoom{"R", {}});
    else core.send(c, up::CreateRoom{"R", s, {}});
    EXPECT_GT(core.actorOf(c), 0) << nickname;
    // Empties the queue of what the connection received on entering, so a test's later takeOf on
    // it sees only what its own steps caused.
    core.take(c);
    return c;
  }
};

TEST_F(TrustedIdentity, HellosWithoutAGoodTicketAreTurnedAwayWithTheirCause) {
  // Each case expects its own message but the same reason code, so a client can act on the code
  // while the text tells the causes apart.
  struct Case {
    const char* what;
    std::string ticket;
    std::string cause;
  } cases[] = {
      {"none", "", "no identity ticket"},
      {"other secret", ticketFor(1, "ana", "", "nao", 600, "another-secret"), "identity ticket not signed by the backend"},
      {"expired", ticketFor(1, "ana", "", "nao", -1), "identity ticket expired"},
      {"garbage", "t1.%%%.%%%", "unreadable identity ticket"},
      {"markup in its nickname", ticketFor(1, "<b>ana</b>"), "unreadable identity ticket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectionId id = core.connectWithTicket(c.ticket, "ana");
    auto bye = core.takeOf<down::Bye>(id);
    ASSERT_EQ(bye.size(), 1u);
    EXPECT_EQ(bye[0].reason, ByeReason::IdentityRefused);
    EXPECT_EQ(bye[0].message, c.cause);
    EXPECT_TRUE(core.closed(id));
  }
  // A ticket whose claims were edited no longer matches its signature.
  std::string good = ticketFor(1, "ana");
  // A ticket reads t1.claims.signature. Skipping the three characters of "t1." and stopping at the
  // next dot leaves the encoded claims.
  std::string claims = *base64Decode(good.substr(3, good.find('.', 3) - 3));
  // The claims are separated by line breaks, so an empty status followed by "nao" shows up as two
  // breaks and the word. The five characters are replaced to claim status "gm" and verified "sim".
  claims.replace(claims.find("\n\nnao"), 5, "\ngm\nsim");
  // The last part still begins with its dot and carries the signature made for the unedited
  // claims.
  std::string edited = "t1." + base64Encode(claims) + good.substr(good.find('.', 3));
  ConnectionId forged = core.connectWithTicket(edited, "ana");
  EXPECT_EQ(core.takeOf<down::Bye>(forged).at(0).reason, ByeReason::IdentityRefused);
  // Five from the table and the edited one.
  EXPECT_EQ(core.server.stats().helloRefused, 6);
  EXPECT_FALSE(core.server.stats().open);
}

TEST_F(TrustedIdentity, TheTicketNamesTheUserAndItsStaffStatusWhateverTheClientSays) {
  // The ticket says "gabi" while the client introduces itself as "impostor".
  ConnectionId c = core.connectWithTicket(ticketFor(7, "gabi", "gm", "sim"), "impostor");
  auto welcome = core.takeOf<down::Welcome>(c);
  ASSERT_EQ(welcome.size(), 1u);
  EXPECT_EQ(welcome[0].userId, "gabi");

  // The join's own "status" and "verificado" are replaced by the ticket's.
  core.send(c, up::CreateRoom{"R", {}, {{"status", std::string("adm")}, {"verificado", std::string("nao")}, {"avatar", int32_t(3)}}});
  auto joined = core.takeOf<down::JoinedRoom>(c);
  ASSERT_EQ(joined.size(), 1u);
  // The creator is alone in the room, so the first player is this client.
  const PlayerRecord& me = joined[0].room.players.at(0);
  EXPECT_EQ(me.userId, "gabi");
  EXPECT_EQ(me.nickname, "gabi");
  EXPECT_EQ(*property(me, "status"), Value(std::string("gm")));
  EXPECT_EQ(*property(me, "verificado"), Value(std::string("sim")));
  // A property the ticket says nothing about is kept as the client sent it.
  EXPECT_EQ(*property(me, "avatar"), Value(int32_t(3)));

  // A player may not change them afterwards; its other properties it may.
  ConnectionId other = inRoom(8, "hugo");
  // One key at a time, so that each must be refused by itself and neither is covered by the
  // other's refusal.
  for (const char* key : {"status", "verificado"}) {
    core.send(other, up::SetPlayerProperties{{{key, std::string("adm")}}});
    auto refused = core.takeOf<down::Refused>(other);
    ASSERT_EQ(refused.size(), 1u) << key;
    EXPECT_EQ(refused[0].code, FailureCode::NotAllowed);
  }
  // The refused changes must not have reached the other player in the room either.
  EXPECT_TRUE(core.takeOf<down::PlayerPropertiesChanged>(c).empty());
  core.send(other, up::SetPlayerProperties{{{"avatar", int32_t(2)}}});
  EXPECT_EQ(core.takeOf<down::PlayerPropertiesChanged>(c).size(), 1u);
  EXPECT_EQ(core.server.checkInvariants(), "");
}

TEST_F(TrustedIdentity, TheTicketsPropertiesCountAgainstTheLimitsOfAJoin) {
  // Found by the server-core fuzzer: a creation with one key below the limit held two more
  // once the ticket's "status" and "verificado" were added.
  PropertyMap almostFull;
  // One key below the limit is acceptable by itself, but the ticket's two bring it to one above:
  // with a limit of 10, 9 + 2 = 11.
  for (int i = 0; i < core.server.limits().maxPropertyKeys - 1; ++i) almostFull["k" + std::to_string(i)] = int32_t(i);
  for (bool create : {true, false}) {
    SCOPED_TRACE(create ? "create" : "join");
    // The refused creation left no room R, so bia creates it here for the second round to join.
    if (!create) inRoom(2, "bia");
    ConnectionId c = core.connectWithTicket(ticketFor(create ? 1 : 3, create ? "ana" : "caio"));
    if (create) core.send(c, up::CreateRoom{"Full", {}, almostFull});
    else core.send(c, up::JoinRoom{"R", almostFull});
    EXPECT_EQ(core.takeOf<down::Refused>(c).size(), 1u);
    // Actor 0 means the connection is in no room, so the refusal did not leave a half-made place
    // behind.
    EXPECT_EQ(core.actorOf(c), 0);
  }
  EXPECT_EQ(core.server.checkInvariants(), "");
}

TEST_F(TrustedIdentity, AnInactivePlaceIsTakenBackOnlyByItsOwnAccount) {
  ConnectionId ana = inRoom(1, "ana");
  ConnectionId bia = inRoom(2, "bia");
  // Remembered now, because the number is how the end of the test tells her old place from a new
  // one.
  int32_t anaActor = core.actorOf(ana);
  core.server.closed(ana, core.now);  // lost: her place waits for her
  // Discards what bia has received so far, so the check below sees only what the stranger's
  // attempt causes.
  core.take(bia);

  // Another account whose ticket names the same nickname (a nickname traded since) is not her.
  ConnectionId stranger = core.connectWithTicket(ticketFor(99, "ana"));
  // The nickname is the same but the account is 99, not 1. The join is refused outright: the
  // stranger neither takes the waiting place nor enters as a new player.
  core.send(stranger, up::JoinRoom{"R", {}});
  auto refused = core.takeOf<down::Refused>(stranger);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, FailureCode::NotAllowed);
  EXPECT_TRUE(core.takeOf<down::PlayerJoined>(bia).empty());

  ConnectionId back = core.connectWithTicket(ticketFor(1, "ana"));
  core.send(back, up::JoinRoom{"R", {}});
  auto joined = core.takeOf<down::JoinedRoom>(back);
  ASSERT_EQ(joined.size(), 1u);
  // The same actor number shows that she got her old place back and was not added as a newcomer.
  EXPECT_EQ(joined[0].actor, anaActor);
}

TEST_F(TrustedIdentity, ASecondConnectionOfTheSameAccountReplacesTheFirst) {
  ConnectionId first = inRoom(1, "ana");
  ConnectionId bia = inRoom(2, "bia");
  int32_t actor = core.actorOf(first);
  // The replacement happens on connecting, before the new connection asks for any room.
  ConnectionId second = core.connectWithTicket(ticketFor(1, "ana"));
  auto bye = core.takeOf<down::Bye>(first);
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].reason, ByeReason::Replaced);
  EXPECT_TRUE(core.closed(first));
  EXPECT_FALSE(core.closed(second));
  // bia hears of a departure although the account is still online, because the new connection is
  // not in the room yet.
  auto left = core.takeOf<down::PlayerLeft>(bia);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].inactive);  // her place waits, and the new connection takes it back
  core.send(second, up::JoinRoom{"R", {}});
  // Rejoining gives the same actor number, so the others see the same player return.
  EXPECT_EQ(core.actorOf(second), actor);
  EXPECT_EQ(core.server.stats().connectionsReplaced, 1);
  EXPECT_EQ(core.server.stats().connectionsDropped, 0);  // not a fault of the first client
}

TEST(OpenRoomServer, WithoutASecretUserIdsAreTakenOnTrustAndSaysSo) {
  // No limits are given, so there is no ticket secret and the server takes clients without a
  // ticket.
  CoreDriver core;
  EXPECT_TRUE(core.log.contains("running open"));
  EXPECT_NE(MetricsEndpoint::render(core.server.stats(), "sa").find("tarrow_rooms_open{region=\"sa\"} 1"), std::string::npos);
  // The same gauge must read 0 once a secret is set; otherwise a metric stuck at 1 would pass the
  // check above.
  CoreDriver secured{trusting()};
  EXPECT_NE(MetricsEndpoint::render(secured.server.stats(), "sa").find("tarrow_rooms_open{region=\"sa\"} 0"), std::string::npos);
  ConnectionId c = core.connect("ana");
  core.send(c, up::CreateRoom{"R", {}, {{"status", std::string("vip")}}});
  auto joined = core.takeOf<down::JoinedRoom>(c);
  ASSERT_EQ(joined.size(), 1u);
  // Without a ticket the user id is the one sent with the connection, where a secured server would
  // take the ticket's nickname.
  EXPECT_EQ(joined[0].room.players.at(0).userId, "ana-id");
}

}  // namespace
}  // namespace tarrow::rooms::test
