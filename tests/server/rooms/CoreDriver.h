#pragma once
// Drives a server core directly with raw messages: each connection's outbox is decoded
// into what that client would have received. For the abuse and rule tests that a
// well-behaved client never exercises.
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/MessageCodec.h"
#include "server/rooms/RoomServer.h"

namespace tarrow::rooms::test {

class CoreDriver {
 public:
  explicit CoreDriver(ServerLimits limits = {}) : server(limits, log) {}

  Log log{"rooms"};
  RoomServer server;
  int64_t now = 0;

  /// Opens a connection and says hello.
  ConnectionId connect(const std::string& nickname);
  /// Opens a connection and says hello with an identity ticket (and a hello name the
  /// server is meant to ignore).
  ConnectionId connectWithTicket(const std::string& ticket, const std::string& helloName = "someone");
  /// Connects, then creates or joins the room; returns the connection.
  ConnectionId member(const std::string& nickname, const std::string& room, net::RoomSettings settings = {});

  /// Encodes with the connection's method names, as a client does.
  void send(ConnectionId c, const net::ClientMessage& m, net::Channel channel = net::Channel::Reliable);
  void sendRaw(ConnectionId c, std::span<const uint8_t> bytes, net::Channel channel = net::Channel::Reliable);
  void advance(int64_t ms);

  /// What the connection received since the last call, decoded.
  std::vector<net::ServerMessage> take(ConnectionId c);
  template <class T>
  std::vector<T> takeOf(ConnectionId c) {
    std::vector<T> out;
    for (auto& m : take(c))
      if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }
  bool closed(ConnectionId c) const;
  int32_t actorOf(ConnectionId c) const;

 private:
  void route();
  std::map<ConnectionId, std::vector<net::ServerMessage>> inbox_;
  std::map<ConnectionId, int32_t> actors_;
  std::set<ConnectionId> closed_;
  std::map<ConnectionId, net::MethodNames> namesUp_, namesDown_;
};

}  // namespace tarrow::rooms::test
