#pragma once
// What a room server core asks of the region it serves with other nodes, and what it hears
// back. The core never waits on it: it queues what it holds (rooms, connected users, counts)
// and its questions (claim a name, find a room, take a reserved seat, look up friends), and
// picks the answers up on its own thread. RoomDirectory is the Redis-backed region.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/net/Messages.h"

namespace tarrow::rooms {

/// A room as the other nodes see it.
struct RegionRoom {
  std::string name;
  std::string appVersion;
  uint64_t order = 0;  ///< region-wide creation order (random join takes the oldest); 0 before the claim
  bool isOpen = true, isVisible = true;
  int32_t players = 0;  ///< inactive members keep their place and count
  int32_t maxPlayers = 0;
  net::PropertyMap listed;  ///< the custom properties listed in the lobby
  std::vector<std::string> keptFor;  ///< user IDs of its inactive members, whose places wait for them
};

struct RegionAsk {
  enum class Kind { ClaimName, FindRoom, FindRandomRoom, TakeSeat, FindFriends } kind = Kind::ClaimName;
  uint64_t ticket = 0;  ///< the core's own number for the question
  std::string appVersion, userId;
  std::string room;     ///< FindRoom, TakeSeat
  RegionRoom entry;     ///< ClaimName: the room as it opens once the name is this node's
  std::string token;    ///< TakeSeat
  net::PropertyMap filter;             ///< FindRandomRoom
  std::vector<std::string> userIds;    ///< FindFriends
};

struct RegionAnswer {
  uint64_t ticket = 0;
  bool ok = false;
  bool unavailable = false;  ///< the directory could not be asked (Redis away)
  /// Why not (with ok false): RoomExists, RoomNotFound, RoomFull, RoomClosed, NoMatchingRoom,
  /// or LimitExceeded while the directory cannot be reached.
  net::FailureCode code = net::FailureCode::RoomNotFound;
  std::string message;
  uint64_t order = 0;   ///< ClaimName
  std::string room;     ///< FindRoom, FindRandomRoom: the room found
  bool local = false;   ///< it lives on this node: join it here, no seat was reserved
  std::string address;  ///< else the public address of its node
  std::string token;    ///< and the seat reserved there
  std::vector<net::FriendRecord> friends;  ///< FindFriends, one per user ID asked
};

/// What the region looks like from here, refreshed every few hundred milliseconds.
struct RegionView {
  bool up = false;
  int32_t players = 0;  ///< connected to the other live nodes
  int32_t rooms = 0;    ///< held by the other live nodes
  /// Lobby-listed rooms of the other nodes, by name, with their app version.
  std::map<std::string, std::pair<std::string, net::RoomListing>> listings;
  uint64_t revision = 0;  ///< changes whenever anything above does
};

class Region {
 public:
  virtual ~Region() = default;
  virtual const std::string& nodeName() const = 0;

  // What this node holds: queued, carried out in order on the region's own thread.
  virtual void putRoom(const RegionRoom& room) = 0;
  virtual void dropRoom(const std::string& name) = 0;
  /// A connected user and the room it is in (empty: none).
  virtual void putUser(const std::string& userId, const std::string& room) = 0;
  virtual void dropUser(const std::string& userId) = 0;
  virtual void setCounts(int32_t players, int32_t rooms) = 0;

  virtual void ask(RegionAsk ask) = 0;
  /// Answers that arrived since the last call.
  virtual std::vector<RegionAnswer> takeAnswers() = 0;
  virtual RegionView view() const = 0;
  /// Cheap: the revision view() would show.
  virtual uint64_t viewRevision() const = 0;
};

}  // namespace tarrow::rooms
