#pragma once
// Every bound the room server enforces per connection and per room, in one place.
#include <cstdint>
#include <string>
#include <vector>

namespace tarrow {
class Config;
}

namespace tarrow::rooms {

struct ServerLimits {
  int maxClients = 4000;             ///< connections with a session; more are told the server is full
  int maxRooms = 10000;
  int maxPlayersPerRoom = 16;        ///< also the size of a room created with size 0
  int maxNameLength = 64;            ///< bytes: nicknames, user IDs, room, prefab, method, scene names, keys
  int maxPropertyKeys = 64;          ///< keys in one room's or one player's properties
  int maxPropertyStringBytes = 1024; ///< one text value (or one item of a text array)
  int maxPropertyMapBytes = 8192;    ///< one room's or player's properties, encoded
  int maxMessageBytes = 16384;       ///< one message, encoded
  double messagesPerSecond = 200;    ///< sustained per connection
  double messageBurst = 400;
  double bytesPerSecond = 131072;
  double byteBurst = 262144;
  int maxBufferedEvents = 2000;      ///< creations and buffered calls kept for joiners, per room
  int maxCallArguments = 32;
  int maxFriendLookup = 256;         ///< user IDs in one lookup
  int maxPlayerTtlMs = 300000;
  int maxEmptyRoomTtlMs = 300000;
  int helloTimeoutMs = 5000;         ///< a connection that does not introduce itself is dropped
  int appStatsIntervalMs = 2000;     ///< how often clients hear the application's player count
  int lobbyUpdateIntervalMs = 1000;  ///< how often lobby members hear room-list changes
  /// Room properties that only their first writer sets: once a room holds one, every later
  /// write of it is refused, so members racing to claim it learn one answer in the server's
  /// order ("PrimeiroChegou": the race's first finisher; "UltimoDePe": of members out together
  /// in an elimination, the one that wins).
  std::vector<std::string> firstWriterRoomKeys{"PrimeiroChegou", "UltimoDePe"};
  int maxRoomsPerConnection = 8;     ///< rooms a connection created that still exist
  int maxConnectionsPerAddress = 64; ///< connections from one address at once

  /// Signs the backend's identity tickets ("identity.ticketSecret"). Empty: the server runs
  /// open and believes the user ID a hello names.
  std::string ticketSecret;

  /// The largest message the server sends: a join answer of a full room whose room and
  /// members each hold the most properties they may. Every answer is bounded by it, the
  /// room list being sent in parts.
  int maxOutgoingBytes() const;

  /// The defaults with "rooms.limits.*" keys of the deployment settings applied.
  static ServerLimits fromConfig(const Config& config);
};

}  // namespace tarrow::rooms
