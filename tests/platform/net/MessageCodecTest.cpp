// Every protocol message survives its write and read, and nothing else is accepted.
#include <set>

#include <gtest/gtest.h>

#include "platform/net/MessageCodec.h"
#include "platform/net/StreamWriter.h"

namespace tarrow::net {
namespace {

const PropertyMap kProps{{"avatar", int32_t(4)}, {"status", std::string("gm")}, {"drop", Value()}};
const PlayerRecord kPlayer{3, 1, "bia", "bia-id", kProps, false};
const RoomSettings kSettings{3, false, true, 10000, 500, kProps, {"mod", "mapa"}};

std::vector<ClientMessage> clientSamples() {
  return {
      up::Hello{kProtocolVersion, "1.0", "ana", "ana-id"},
      up::Ping{12.5},
      up::JoinLobby{},
      up::LeaveLobby{},
      up::CreateRoom{"ABCD", kSettings, kProps},
      up::JoinRoom{"Room 42", kProps},
      up::JoinRandomRoom{{{"mod", std::string("rankead")}}, kProps},
      up::LeaveRoom{true},
      up::SetRoomProperties{{{"StartTime", int32_t(-5)}}},
      up::SetPlayerProperties{kProps},
      up::SetRoomFlags{true, false, true, false},
      up::Instantiate{2001, "Player", Vec3(1, 2, 3), Quat(0, 0, 1, 0), true},
      up::Destroy{2001},
      up::Call{2001, "SendEmoji", CallTarget::OthersBuffered, {int32_t(3), Vec3(1, 0, 0), Value(), TextArray{"x"}}},
      up::Streams{65413, {{2001, {1, 2, 3}}, {1, {}}}},
      up::LoadScene{"__treino"},
      up::Expel{4},
      up::FindFriends{{"a", "", "&null"}},
      up::ClaimSeat{"Room 7", "4f1c", Operation::JoinRandomRoom, {{"avatar", int32_t(3)}}},
  };
}

std::vector<ServerMessage> serverSamples() {
  RoomRecord room{"Room 42", kSettings, 3, {kPlayer, PlayerRecord{4, 0, "caio", "c", {}, true}}, "Course"};
  return {
      down::Welcome{kProtocolVersion, -2000000000, 12, 3, "ana-id"},
      down::Pong{12.5, 77},
      down::AppStats{40, 9},
      down::LobbyJoined{},
      down::LobbyLeft{},
      down::RoomList{{RoomListing{"x1@3", 1, 2, true, false, {{"mod", std::string("x1")}}}, RoomListing{"gone", 0, 0, false, true, {}}}},
      down::Refused{Operation::JoinRandomRoom, FailureCode::NoMatchingRoom, "no open room"},
      down::JoinedRoom{room, 4, true},
      down::PlayerJoined{kPlayer},
      down::PlayerLeft{3, true},
      down::RoomPropertiesChanged{3, kProps},
      down::PlayerPropertiesChanged{3, 3, kProps},
      down::RoomFlagsChanged{false, true},
      down::MasterChanged{4},
      down::Instantiated{3, 3001, "Player", Vec3(0, 4, 0), Quat(1, 0, 0, 0), false, 99},
      down::Destroyed{3, 3001},
      down::Called{3, 3001, "PlayerWin", {std::string("bia")}, 123},
      down::Streams{3, 456, {{3001, {9, 9}}}},
      down::SceneLoaded{3, "Course"},
      down::LeftRoom{LeaveReason::Expelled},
      down::FriendList{{FriendRecord{"a", true, "R"}, FriendRecord{"&null", false, ""}}},
      down::Bye{ByeReason::Flooding, "slow down"},
      down::Redirect{"10.0.0.2:5055", "Room 7", "4f1c", Operation::JoinRoom},
  };
}

template <class Variant>
void expectEveryKindSampled(const std::vector<Variant>& samples) {
  std::set<size_t> kinds;
  for (const auto& m : samples) kinds.insert(m.index());
  EXPECT_EQ(kinds.size(), std::variant_size_v<Variant>) << "a message kind has no round-trip sample";
}

TEST(MessageCodec, EveryClientMessageRoundTrips) {
  auto samples = clientSamples();
  expectEveryKindSampled(samples);
  for (const auto& m : samples) {
    SCOPED_TRACE(messageName(m));
    auto back = decodeClientMessage(encode(m));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m);
  }
}

TEST(MessageCodec, EveryServerMessageRoundTrips) {
  auto samples = serverSamples();
  expectEveryKindSampled(samples);
  for (const auto& m : samples) {
    SCOPED_TRACE(messageName(m));
    auto back = decodeServerMessage(encode(m));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m);
  }
}

TEST(MessageCodec, TruncatedPaddedOrOutOfRangeInputIsRejected) {
  for (const auto& m : clientSamples()) {
    Bytes b = encode(m);
    for (size_t cut = 0; cut < b.size(); ++cut)
      EXPECT_FALSE(decodeClientMessage(std::span<const uint8_t>(b.data(), cut))) << messageName(m) << " cut at " << cut;
    b.push_back(0);
    EXPECT_FALSE(decodeClientMessage(b)) << messageName(m) << " with a trailing byte";
  }
  Bytes call = encode(ClientMessage(up::Call{1, "m", CallTarget::All, {}}));
  // The target sits after the view id (a one-byte varint) and the method (its slot, one
  // byte, then "m": 2 bytes).
  call[1 + 1 + 1 + 2] = 9;
  EXPECT_FALSE(decodeClientMessage(call));
  EXPECT_FALSE(decodeClientMessage(Bytes{static_cast<uint8_t>(std::variant_size_v<ClientMessage>)}));
  EXPECT_FALSE(decodeServerMessage(Bytes{}));
  // Call arguments are bounded apart from their size: 16 absent strings fit in one byte.
  Bytes manyNulls(300 / 16 + 1, 0xf0);
  ByteWriter w;
  w.u8(static_cast<uint8_t>(ClientMessage(up::Call{}).index()));
  w.varint(1001);
  w.count(0);
  w.text("m");
  w.u8(0);
  w.bytes(manyNulls);
  EXPECT_FALSE(decodeClientMessage(w.data()));
}

TEST(MessageCodec, HelloAndByeKeepTheLayoutOfEveryVersion) {
  // What a client of the first protocol version sends and reads: the server can still turn
  // it away, and it can still read why.
  const Bytes hello{0, 1, 0, 3, '1', '.', '0', 3, 'a', 'n', 'a', 0};
  auto read = decodeClientMessage(hello);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(std::get<up::Hello>(*read).protocol, 1);
  EXPECT_EQ(encode(ServerMessage(down::Bye{ByeReason::ProtocolMismatch, "v"})), (Bytes{21, 2, 0, 0, 0, 1, 'v'}));

  // The identity ticket trails that layout: a hello with one keeps the old prefix, and a
  // present ticket is never empty, so one stray byte still makes the hello unreadable.
  up::Hello withTicket{kProtocolVersion, "1.0", "ana", "", "t1.abc.def"};
  Bytes bytes = encode(ClientMessage(withTicket));
  ASSERT_EQ(decodeClientMessage(bytes), ClientMessage(withTicket));
  up::Hello plain = withTicket;
  plain.ticket.clear();
  Bytes prefix = encode(ClientMessage(plain));
  EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), bytes.begin()));
  bytes.push_back(0);
  EXPECT_FALSE(decodeClientMessage(bytes));
}

TEST(MessageCodec, PlayerStreamsFitTheirBudgetBothWays) {
  // The player controller's update: position and rotation in six 16-bit values, five
  // animation values, five flags, five outfit numbers and five more flags.
  StreamWriter w;
  for (int i = 0; i < 11; ++i) w.write(int16_t(-1000 * i));
  for (int i = 0; i < 5; ++i) w.write(i % 2 == 0);
  for (int i = 0; i < 5; ++i) w.write(int32_t(i * 20 - 40));
  for (int i = 0; i < 5; ++i) w.write(false);
  Bytes update = w.take();
  size_t up = encode(ClientMessage(up::Streams{65535, {{8999, update}}})).size();
  size_t down = encode(ServerMessage(down::Streams{8, 65535, {{8999, update}}})).size();
  EXPECT_LE(up, 56u);
  EXPECT_LE(down, 56u);
}

}  // namespace
}  // namespace tarrow::net
