/*
 * Stands in for the transport: bytes go straight into the server, and whatever it queues is
 * decoded into one inbox per connection. Sending and advancing both end by routing the outbox, so
 * a test can look at the results at once. Time moves only when a test advances it.
 */
#include "CoreDriver.h"

#include <gtest/gtest.h>

namespace tarrow::rooms::test {

using namespace tarrow::net;

void CoreDriver::route() {
  for (auto& out : server.outbox()) {
    if (out.close) {
      closed_.insert(out.to);
      continue;
    }
    auto m = decodeServerMessage(*out.data, &namesDown_[out.to]);
    EXPECT_TRUE(m.has_value()) << "the server sent something it cannot read back";
    if (!m) continue;
    if (auto* j = std::get_if<down::JoinedRoom>(&*m)) actors_[out.to] = j->actor;
    inbox_[out.to].push_back(std::move(*m));
  }
  server.outbox().clear();
}

ConnectionId CoreDriver::connect(const std::string& nickname) {
  ConnectionId c = server.open(now);
  send(c, up::Hello{kProtocolVersion, "1.0", nickname, nickname + "-id"});
  // Drops the answers to the hello, so a test starts with an empty inbox; the ticket variant keeps
  // them for the test to examine.
  take(c);
  return c;
}

ConnectionId CoreDriver::connectWithTicket(const std::string& ticket, const std::string& helloName) {
  ConnectionId c = server.open(now);
  send(c, up::Hello{kProtocolVersion, "1.0", helloName, helloName, ticket});
  return c;
}

ConnectionId CoreDriver::member(const std::string& nickname, const std::string& room, RoomSettings settings) {
  ConnectionId c = connect(nickname);
  // Only the first member's settings count, since later ones find the room and join it.
  if (server.findRoom(room)) send(c, up::JoinRoom{room, {}});
  else send(c, up::CreateRoom{room, settings, {}});
  EXPECT_GT(actorOf(c), 0) << nickname << " is not in " << room;
  take(c);
  return c;
}

void CoreDriver::send(ConnectionId c, const ClientMessage& m, Channel channel) {
  // Method names are numbered per connection on the reliable channel only; other channels encode
  // without the table.
  Bytes b = encode(m, channel == Channel::Reliable ? &namesUp_[c] : nullptr);
  sendRaw(c, b, channel);
}

void CoreDriver::sendRaw(ConnectionId c, std::span<const uint8_t> bytes, Channel channel) {
  server.receive(c, channel, bytes, now);
  route();
}

void CoreDriver::advance(int64_t ms) {
  // Time moves in steps of at most 10 ms: advance(25) from 0 stops at 10, 20 and 25.
  for (int64_t end = now + ms; now < end;) {
    now = std::min(end, now + 10);
    server.advance(now);
  }
  route();
}

std::vector<ServerMessage> CoreDriver::take(ConnectionId c) {
  route();
  auto out = std::move(inbox_[c]);
  inbox_[c].clear();
  return out;
}

bool CoreDriver::closed(ConnectionId c) const { return closed_.count(c) > 0; }

int32_t CoreDriver::actorOf(ConnectionId c) const {
  auto it = actors_.find(c);
  // Zero stands for a connection that has never joined a room.
  return it == actors_.end() ? 0 : it->second;
}

}  // namespace tarrow::rooms::test
