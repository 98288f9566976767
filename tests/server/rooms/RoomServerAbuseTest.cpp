// A misbehaving client is refused or dropped; everyone else keeps being served.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "CoreDriver.h"

namespace tarrow::rooms::test {
namespace {

using namespace tarrow::net;

// Feeds messages straight into the server core and reads what it sends back to each connection,
// with three members already in room "R". The tests tell apart three answers to bad input:
// ignoring part of a message, refusing an operation while keeping the connection, and closing the
// connection with a reason. Reading a connection's messages also uses them up, so the tests empty
// the inboxes before an action whose effects they count.
class RoomServerAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    a = core.member("ana", "R");
    b = core.member("bia", "R");
    c = core.member("caio", "R");
    // Ana and bia have messages waiting about those who entered after them. Caio came last and has
    // none.
    core.take(a);
    core.take(b);
  }
  /// The room still works for the well-behaved: a property change reaches them.
  void expectServed(std::vector<ConnectionId> who) {
    // The first connection in the list makes the change, so it must be one allowed to set room
    // properties; the tests put ana, the master, there. Exactly one message each also requires
    // that no earlier property change was left unread.
    core.send(who[0], up::SetRoomProperties{{{"alive", true}}});
    for (ConnectionId id : who) EXPECT_EQ(core.takeOf<down::RoomPropertiesChanged>(id).size(), 1u) << "connection " << id;
  }
  CoreDriver core;
  ConnectionId a = 0, b = 0, c = 0;
};

TEST_F(RoomServerAbuse, WritingAnotherPlayersStreamIsDropped) {
  core.send(a, up::Instantiate{core.actorOf(a) * 1000 + 1, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
  core.take(b);
  // View numbers are the actor number times 1000 plus a counter, so actor 1 owns 1001 and onwards,
  // and low numbers such as 1 belong to the scene.
  int32_t anasView = core.actorOf(a) * 1000 + 1;
  int32_t biasOwn = core.actorOf(b) * 1000 + 1;
  core.send(b, up::Instantiate{biasOwn, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
  core.take(c);
  // One update for a view bia owns, one for ana's, one for the master's scene view.
  core.send(b, up::Streams{0, {{biasOwn, {1}}, {anasView, {2}}, {1, {3}}}}, Channel::Stream);
  auto got = core.takeOf<down::Streams>(c);
  ASSERT_EQ(got.size(), 1u);
  // The message is filtered update by update: of the three, bia's own goes through and the other
  // two are counted as refused below.
  ASSERT_EQ(got[0].updates.size(), 1u);
  EXPECT_EQ(got[0].updates[0].viewId, biasOwn);
  EXPECT_EQ(got[0].sender, core.actorOf(b));
  EXPECT_EQ(core.server.stats().streamUpdatesRefused, 2);
  EXPECT_TRUE(core.log.contains("does not own"));
  // The master does own the scene views.
  core.send(a, up::Streams{0, {{1, {9}}}}, Channel::Stream);
  EXPECT_EQ(core.takeOf<down::Streams>(c).size(), 1u);
  // Updates for foreign views cost the sender those updates, not its connection.
  EXPECT_FALSE(core.closed(b));
}

TEST_F(RoomServerAbuse, OnlyTheMasterExpelsLoadsScenesOrCreatesSceneObjects) {
  struct Case {
    const char* what;
    ClientMessage message;
    Operation operation;
  };
  // The scene object uses a view number from bia's own range, so it is the scene flag that gets it
  // refused and not the number.
  const Case cases[] = {
      {"expel", up::Expel{1}, Operation::Expel},
      {"scene", up::LoadScene{"Course"}, Operation::LoadScene},
      {"scene object", up::Instantiate{core.actorOf(b) * 1000 + 5, "Runner", Vec3(0), Quat(1, 0, 0, 0), true},
       Operation::Instantiate},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    core.send(b, k.message);
    auto refused = core.takeOf<down::Refused>(b);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].operation, k.operation);
    EXPECT_EQ(refused[0].code, FailureCode::NotAllowed);
    // Nothing may reach the other members, not even a notice that something was tried.
    EXPECT_TRUE(core.take(a).empty());
    EXPECT_TRUE(core.take(c).empty());
  }
  EXPECT_EQ(core.server.findRoom("R")->playerCount(), 3);
}

TEST_F(RoomServerAbuse, ClientCannotSpeakForAnotherActor) {
  // Views outside one's own number range, and other players' objects, are refused.
  core.send(b, up::Instantiate{core.actorOf(a) * 1000 + 7, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
  EXPECT_EQ(core.takeOf<down::Refused>(b).size(), 1u);
  core.send(a, up::Instantiate{core.actorOf(a) * 1000 + 7, "Runner", Vec3(0), Quat(1, 0, 0, 0), false});
  // Ana has just created this object, so the refusal concerns who owns it and not whether it
  // exists.
  core.send(b, up::Destroy{core.actorOf(a) * 1000 + 7});
  EXPECT_EQ(core.takeOf<down::Refused>(b).size(), 1u);
  EXPECT_TRUE(core.takeOf<down::Destroyed>(c).empty());
  // Calls carry the sender the server saw, whatever the client claims elsewhere.
  core.take(c);
  // The server does pass on a call for another member's object, marked with the real sender; it is
  // the receiving clients that drop it.
  core.send(b, up::Call{core.actorOf(a) * 1000 + 7, "Hit", CallTarget::Others, {int32_t(1)}});
  auto calls = core.takeOf<down::Called>(c);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sender, core.actorOf(b));
}

TEST_F(RoomServerAbuse, MalformedOversizeAndFloodingConnectionsAreDropped) {
  struct Case {
    const char* what;
    std::function<void(CoreDriver&, ConnectionId)> abuse;
    ByeReason reason;
  };
  const Case cases[] = {
      {"unknown opcode", [](CoreDriver& d, ConnectionId x) { d.sendRaw(x, std::vector<uint8_t>{0xee, 1, 2}); },
       ByeReason::ProtocolError},
      {"truncated", [](CoreDriver& d, ConnectionId x) {
         // A valid message cut in half, so the reader runs out of bytes in the middle of a field.
         Bytes m = encode(ClientMessage(up::SetRoomProperties{{{"key", std::string(50, 'x')}}}));
         m.resize(m.size() / 2);
         d.sendRaw(x, m);
       }, ByeReason::ProtocolError},
      {"huge count", [](CoreDriver& d, ConnectionId x) {
         d.sendRaw(x, std::vector<uint8_t>{13, 1, 0, 0, 0, 1, 'M', 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x0f});
       }, ByeReason::ProtocolError},
      {"stream on the reliable channel", [](CoreDriver& d, ConnectionId x) { d.send(x, up::Streams{}); },
       ByeReason::ProtocolError},
      {"second hello", [](CoreDriver& d, ConnectionId x) { d.send(x, up::Hello{kProtocolVersion, "1.0", "x", "y"}); },
       ByeReason::ProtocolError},
      {"oversize", [](CoreDriver& d, ConnectionId x) {
         // Far larger than the text value of 1025 characters that is merely refused elsewhere; at
         // this size the message itself is too large and the connection is closed.
         d.send(x, up::SetPlayerProperties{{{"blob", std::string(20000, 'x')}}});
       }, ByeReason::MessageTooLarge},
      {"call by a number the connection never heard", [](CoreDriver& d, ConnectionId x) {
         up::Call call{1, "Hit", CallTarget::Others, {}};
         MethodNames elsewhere;
         // This first encoding is thrown away. It puts "Hit" into the table, so the second one
         // sends just a number, whose name the server has never received.
         encode(ClientMessage(call), &elsewhere);
         d.sendRaw(x, encode(ClientMessage(call), &elsewhere));
       }, ByeReason::ProtocolError},
      {"numbering more names than the table holds", [](CoreDriver& d, ConnectionId x) {
         // Each name is new and takes one entry, which fills the table exactly to its limit.
         for (size_t i = 0; i < MethodNames::kMaxNames; ++i)
           d.send(x, up::Call{1, "m" + std::to_string(i), CallTarget::Others, {}});
         ASSERT_FALSE(d.closed(x)) << "a full table is within the rules";
         ByteWriter w;
         w.u8(static_cast<uint8_t>(ClientMessage(up::Call{}).index()));
         w.varint(1);
         // The field holds twice the number, plus 1 when the name follows: 2 * 256 + 1 = 513. With
         // numbers starting at 0, 256 is the first one past the end.
         w.count(2 * MethodNames::kMaxNames + 1);  // announces number 256
         w.text("one-more");
         w.u8(static_cast<uint8_t>(CallTarget::Others));
         w.bytes({});
         d.sendRaw(x, w.data());
       }, ByeReason::ProtocolError},
      {"flood", [](CoreDriver& d, ConnectionId x) {
         // Each ping is acceptable by itself; their number is what closes the connection.
         for (int i = 0; i < 1000; ++i) d.send(x, up::Ping{0});
       }, ByeReason::Flooding},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A new member for each case, since the one before was dropped; the room is back to three
    // members by then.
    ConnectionId bad = core.member(std::string("bad-") + k.what, "R");
    core.take(a);
    core.take(b);
    core.take(c);
    k.abuse(core, bad);
    EXPECT_TRUE(core.closed(bad));
    auto bye = core.takeOf<down::Bye>(bad);
    ASSERT_EQ(bye.size(), 1u);
    EXPECT_EQ(bye[0].reason, k.reason);
    // The others hear that it left, and carry on.
    EXPECT_EQ(core.takeOf<down::PlayerLeft>(a).size(), 1u);
    expectServed({a, b, c});
    core.send(bad, up::SetRoomProperties{{{"ghost", true}}});  // a dropped connection is not heard any more
    EXPECT_TRUE(core.takeOf<down::RoomPropertiesChanged>(a).empty());
  }
  // One for each entry in the table above, so adding a case means raising this number.
  EXPECT_EQ(core.server.stats().connectionsDropped, 9);
}

TEST_F(RoomServerAbuse, RandomBytesNeverBreakTheServer) {
  // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    // A fresh connection each time, because the junk before may have closed the last one.
    ConnectionId x = core.connect("fuzz");
    std::vector<uint8_t> junk(rng() % 64);
    for (auto& byte : junk) byte = static_cast<uint8_t>(rng());
    // The first byte is redrawn from 0 to 19, so more inputs get past the opcode and into the
    // reading of fields. An empty message is sent as it is.
    if (!junk.empty()) junk[0] = static_cast<uint8_t>(rng() % 20);  // mostly real opcodes
    core.sendRaw(x, junk, rng() % 2 ? Channel::Reliable : Channel::Stream);
    core.take(x);
  }
  core.take(a);
  core.take(b);
  core.take(c);
  expectServed({a, b, c});
}

TEST_F(RoomServerAbuse, NamesAndPropertyMapsAreBounded) {
  const std::string longName(65, 'n');
  struct Case {
    const char* what;
    ClientMessage message;
  };
  RoomSettings big;
  big.maxPlayers = 17;
  PropertyMap tooMany;
  // Short keys with small values, so the number of entries is the one thing wrong with this map.
  for (int i = 0; i < 65; ++i) tooMany["k" + std::to_string(i)] = int32_t(i);
  const Case cases[] = {
      {"room name", up::CreateRoom{longName, {}, {}}},
      {"control character", up::CreateRoom{"bad\nname", {}, {}}},
      {"key", up::SetRoomProperties{{{longName, true}}}},
      {"text value", up::SetRoomProperties{{{"k", std::string(1025, 'x')}}}},
      {"too many keys", up::SetPlayerProperties{tooMany}},
      {"room size", up::CreateRoom{"Big", big, {}}},
      {"prefab name", up::Instantiate{0, longName, Vec3(0), Quat(1, 0, 0, 0), false}},
  };
  ConnectionId d = core.connect("davi");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The sender is chosen so that nothing else is in the way: davi is in no room and may create
    // one, ana may set room properties as master, and bia handles the rest as a member.
    ConnectionId who = std::holds_alternative<up::CreateRoom>(k.message)          ? d
                       : std::holds_alternative<up::SetRoomProperties>(k.message) ? a  // the master
                                                                                  : b;
    core.send(who, k.message);
    auto refused = core.takeOf<down::Refused>(who);
    ASSERT_EQ(refused.size(), 1u);
    // These messages are well formed, so the client gets a refusal and may carry on, unlike after
    // a message that cannot be read.
    EXPECT_FALSE(core.closed(who));
  }
  // The refused maps must leave nothing behind, not even in part.
  EXPECT_EQ(core.server.findRoom("R")->settings().customProperties.size(), 0u);
}

}  // namespace
}  // namespace tarrow::rooms::test
