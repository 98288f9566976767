#pragma once
// One client connection as the server core sees it.
#include <cstdint>
#include <string>

#include "platform/net/MethodNames.h"
#include "server/rooms/Room.h"
#include "server/rooms/TokenBucket.h"

namespace tarrow::rooms {

struct Session {
  Session(ConnectionId id, int64_t nowMs, double messagesPerSecond, double messageBurst, double bytesPerSecond,
          double byteBurst)
      : id(id), openedAtMs(nowMs), messages(messagesPerSecond, messageBurst, nowMs),
        bytes(bytesPerSecond, byteBurst, nowMs) {}

  ConnectionId id;
  int64_t openedAtMs;
  bool ready = false;  ///< introduced itself with a hello
  std::string address;  ///< the peer's host, for the per-address connection limit
  std::string nickname, userId, appVersion;
  /// Vouched for by the identity ticket (empty on an open server): the account, its role
  /// and badge, which become the "status" and "verificado" player properties.
  std::string identity, status, verified;
  int roomsHeld = 0;  ///< rooms it created that still exist
  bool inLobby = false;
  bool asking = false;  ///< a create or join waits for the region's answer
  Room* room = nullptr;
  int32_t actor = 0;
  TokenBucket messages;
  TokenBucket bytes;
  bool streamRefusalLogged = false;
  /// The connection's method names as the client numbered them, and as the server does.
  net::MethodNames callNamesUp, callNamesDown;
};

}  // namespace tarrow::rooms
