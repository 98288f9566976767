/*
 * Builds the room server's limits from the settings and derives the largest outgoing message from
 * them. fromConfig starts from the struct's defaults and hands each field by reference to a
 * reader, with its current value as the fallback, so a key left out keeps its default.
 * maxOutgoingBytes works on the resulting fields, so a larger property map, name or room raises it
 * too.
 */
#include "server/rooms/ServerLimits.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/Config.h"

namespace tarrow::rooms {

namespace {
void readInt(const Config& c, const char* key, int& into) { into = c.getInt(std::string("rooms.limits.") + key, into); }
// The whole text must parse as a number above zero, or the default stays: "200" is taken, "200/s",
// "0" and "nan" are not.
void readDouble(const Config& c, const char* key, double& into) {
  auto v = c.find(std::string("rooms.limits.") + key);
  if (!v) return;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  if (end && *end == '\0' && d > 0) into = d;
}
}  // namespace

ServerLimits ServerLimits::fromConfig(const Config& c) {
  ServerLimits l;
  readInt(c, "maxClients", l.maxClients);
  readInt(c, "maxRooms", l.maxRooms);
  readInt(c, "maxPlayersPerRoom", l.maxPlayersPerRoom);
  readInt(c, "maxNameLength", l.maxNameLength);
  readInt(c, "maxPropertyKeys", l.maxPropertyKeys);
  readInt(c, "maxPropertyStringBytes", l.maxPropertyStringBytes);
  readInt(c, "maxPropertyMapBytes", l.maxPropertyMapBytes);
  readInt(c, "maxMessageBytes", l.maxMessageBytes);
  readDouble(c, "messagesPerSecond", l.messagesPerSecond);
  readDouble(c, "messageBurst", l.messageBurst);
  readDouble(c, "bytesPerSecond", l.bytesPerSecond);
  readDouble(c, "byteBurst", l.byteBurst);
  readInt(c, "maxBufferedEvents", l.maxBufferedEvents);
  readInt(c, "maxCallArguments", l.maxCallArguments);
  readInt(c, "maxFriendLookup", l.maxFriendLookup);
  readInt(c, "maxPlayerTtlMs", l.maxPlayerTtlMs);
  readInt(c, "maxEmptyRoomTtlMs", l.maxEmptyRoomTtlMs);
  readInt(c, "helloTimeoutMs", l.helloTimeoutMs);
  readInt(c, "appStatsIntervalMs", l.appStatsIntervalMs);
  readInt(c, "lobbyUpdateIntervalMs", l.lobbyUpdateIntervalMs);
  readInt(c, "maxRoomsPerConnection", l.maxRoomsPerConnection);
  readInt(c, "maxConnectionsPerAddress", l.maxConnectionsPerAddress);
  // Has its own key, outside the "rooms.limits." prefix.
  l.ticketSecret = c.get("identity.ticketSecret");
  return l;
}

// With the defaults a record is 8192 + 4 * 69 + 64 = 8532 bytes and the listed names take 64 * 69
// = 4416, so 17 records give 145044 + 4416 + 256 = 149716.
int ServerLimits::maxOutgoingBytes() const {
  // Per record: its properties, the names around them and a few fixed fields; the room's
  // own record also lists the names of the properties shown in the lobby.
  int record = maxPropertyMapBytes + 4 * (maxNameLength + 5) + 64;
  int listedNames = maxPropertyKeys * (maxNameLength + 5);
  return std::max(maxMessageBytes, (maxPlayersPerRoom + 1) * record + listedNames + 256);
}

}  // namespace tarrow::rooms
