#pragma once
// The room service's core: lobby, rooms, properties, networked objects, remote calls,
// state streams, master election, expulsion, player time-to-live, friend lookup,
// application player count and the server clock. It knows no transport: a front hands it
// each connection's messages with the current time and sends what it puts in the outbox.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/Messages.h"
#include "server/rooms/Region.h"
#include "server/rooms/Room.h"
#include "server/rooms/ServerLimits.h"
#include "server/rooms/ServerStats.h"
#include "server/rooms/Session.h"
#include "server/rooms/Validation.h"

namespace tarrow::rooms {

struct Outgoing {
  ConnectionId to = 0;
  net::Channel channel = net::Channel::Reliable;
  SharedBytes data;    ///< shared by every recipient of the same message
  bool close = false;  ///< end the connection once what was queued before has been sent
};

class RoomServer {
 public:
  RoomServer(ServerLimits limits, Log& log);

  /// A new connection from `address` (the peer's host); it must introduce itself within the
  /// hello time-out.
  ConnectionId open(int64_t nowMs, const std::string& address = {});
  /// One message as it came off the wire.
  void receive(ConnectionId connection, net::Channel channel, std::span<const uint8_t> data, int64_t nowMs);
  /// The transport lost or ended the connection.
  void closed(ConnectionId connection, int64_t nowMs);
  /// Time-outs, expiries and periodic pushes (application stats, lobby room list).
  void advance(int64_t nowMs);

  std::vector<Outgoing>& outbox() { return outbox_; }
  /// Server timestamp in milliseconds, as clients see it (wraps like a 32-bit counter).
  static int32_t timestamp(int64_t nowMs) { return static_cast<int32_t>(static_cast<uint32_t>(nowMs)); }

  ServerStats stats() const;
  const ServerLimits& limits() const { return limits_; }
  const Room* findRoom(const std::string& name) const;
  size_t sessionCount() const { return sessions_.size(); }
  /// Whether hellos must carry a backend identity ticket (a secret is set).
  bool trustsTickets() const { return !limits_.ticketSecret.empty(); }
  /// Wall-clock seconds for ticket expiries (the system clock unless a test sets one).
  void setUnixClock(std::function<int64_t()> clock) { unixClock_ = std::move(clock); }
  /// Serves one region with other nodes: lobby operations reach every node's rooms through
  /// `region` (asked without waiting, answered in a later advance) and what this node holds is
  /// published there. Without it the core is the whole service, as a single process.
  void joinRegion(Region* region) { region_ = region; }
  /// Counts a message the transport could not send (it logs the cause).
  void countDroppedSend() { ++counters_.sendsDropped; }
  /// Every room name with its creator's connection and the rooms each connection holds,
  /// cross-checked: empty when they agree, else what disagrees (for the fuzzer and tests).
  std::string checkInvariants() const;

 private:
  // message handlers
  void handle(Session& s, const net::up::Hello& m, int64_t now);
  void handle(Session& s, const net::up::Ping& m, int64_t now);
  void handle(Session& s, const net::up::JoinLobby& m, int64_t now);
  void handle(Session& s, const net::up::LeaveLobby& m, int64_t now);
  void handle(Session& s, const net::up::CreateRoom& m, int64_t now);
  void handle(Session& s, const net::up::JoinRoom& m, int64_t now);
  void handle(Session& s, const net::up::JoinRandomRoom& m, int64_t now);
  void handle(Session& s, const net::up::LeaveRoom& m, int64_t now);
  void handle(Session& s, const net::up::SetRoomProperties& m, int64_t now);
  void handle(Session& s, const net::up::SetPlayerProperties& m, int64_t now);
  void handle(Session& s, const net::up::SetRoomFlags& m, int64_t now);
  void handle(Session& s, const net::up::Instantiate& m, int64_t now);
  void handle(Session& s, const net::up::Destroy& m, int64_t now);
  void handle(Session& s, const net::up::Call& m, int64_t now);
  void handle(Session& s, const net::up::Streams& m, int64_t now);
  void handle(Session& s, const net::up::LoadScene& m, int64_t now);
  void handle(Session& s, const net::up::Expel& m, int64_t now);
  void handle(Session& s, const net::up::FindFriends& m, int64_t now);
  void handle(Session& s, const net::up::ClaimSeat& m, int64_t now);

  // membership
  bool mayJoin(Session& s, net::Operation op);
  void openRoom(Session& s, const std::string& name, net::RoomSettings settings, const net::PropertyMap& creatorProperties,
                uint64_t order, int64_t now);
  /// The checks of a join by name (or of a random join's pick, refused as that), then the join.
  void joinNamed(Session& s, Room& room, const net::PropertyMap& playerProperties, net::Operation op, int64_t now);
  Room* pickRandomRoom(const Session& s, const net::PropertyMap& filter, const net::PropertyMap& playerProperties);
  void join(Session& s, Room& room, const net::PropertyMap& playerProperties, bool created, int64_t now);
  void leave(Session& s, bool becomeInactive, net::LeaveReason reason, bool notify, int64_t now);
  void removeMember(Room& room, int32_t actor, int64_t now);
  void afterDeparture(Room& room, int64_t now);
  void deleteRoom(const std::string& name);
  void expireMembers(int64_t now);

  // sending
  static SharedBytes pack(const net::ServerMessage& message);
  void send(ConnectionId to, const SharedBytes& data, net::Channel channel = net::Channel::Reliable);
  void send(const Session& s, const net::ServerMessage& message) { send(s.id, pack(message)); }
  /// To every active member but one (0: to all).
  void broadcast(Room& room, const SharedBytes& data, int32_t exceptActor = 0,
                 net::Channel channel = net::Channel::Reliable);
  /// A call to one connection, its method name by that connection's own number.
  void sendCall(ConnectionId to, const net::down::Called& call);
  /// A call to every active member but one (0: to all).
  void broadcastCall(Room& room, const net::down::Called& call, int32_t exceptActor);
  void refuse(Session& s, net::Operation op, net::FailureCode code, std::string message);
  /// The list in parts that each fit in one message.
  void sendRoomList(std::vector<net::RoomListing> rooms, const std::vector<ConnectionId>& to);
  /// Player properties a joiner brings, with the ticket's "status" and "verificado".
  net::PropertyMap joinProperties(const Session& s, const net::PropertyMap& requested) const;
  bool writesProtectedKey(const net::PropertyMap& changes) const;
  void drop(Session& s, net::ByeReason reason, const std::string& why, int64_t now);
  void endSession(ConnectionId id, int64_t now);

  void roomChanged(const Room& room) {
    dirtyRooms_[room.name()] = room.appVersion();
    if (region_) regionRooms_.insert(room.name());
  }
  void userChanged(const std::string& userId) {
    if (region_) regionUsers_.insert(userId);
  }

  // the region
  struct Asked {
    ConnectionId connection = 0;
    RegionAsk::Kind kind = RegionAsk::Kind::ClaimName;
    net::Operation operation = net::Operation::JoinRoom;
    std::string room;
    net::PropertyMap filter;          ///< FindRandomRoom
    net::RoomSettings settings;       ///< ClaimName: the room to open once the name is ours
    net::PropertyMap playerProperties;
  };
  void askRegion(Session& s, RegionAsk ask, Asked asked);
  void answered(RegionAnswer& answer, int64_t now);
  /// Publishes what changed, hears the answers and the region's lobby and counts.
  void syncRegion(int64_t now);
  void pushRegionListings(const RegionView& before);
  static RegionRoom regionEntry(const Room& room);
  int32_t appPlayers() const;
  int32_t appRooms() const;
  void pushLobbyUpdates();
  void pushAppStats(int64_t now);
  int32_t readyCount() const;

  ServerLimits limits_;
  Log& log_;
  Validation valid_;
  std::unordered_map<ConnectionId, std::unique_ptr<Session>> sessions_;
  std::unordered_map<std::string, ConnectionId> byUserId_;
  std::unordered_map<std::string, ConnectionId> byIdentity_;
  std::unordered_map<std::string, int> perAddress_;
  std::function<int64_t()> unixClock_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, std::string> dirtyRooms_;  ///< name → app version, changed since the last push
  std::set<std::string> announced_;                ///< rooms the lobbies currently list
  std::vector<Outgoing> outbox_;
  ConnectionId nextConnection_ = 1;
  uint64_t nextRoomOrder_ = 1;
  uint64_t generatedNames_ = 0;
  int64_t lastSweepMs_ = 0;
  int64_t lastAppStatsStep_ = 0;
  int64_t lastLobbyPushMs_ = 0;
  ServerStats counters_;

  Region* region_ = nullptr;
  std::unordered_map<uint64_t, Asked> asked_;
  uint64_t nextTicket_ = 1;
  std::set<std::string> claiming_;  ///< names this node is claiming now
  std::set<std::string> regionRooms_, regionUsers_;  ///< changed since the last publication
  RegionView regionView_;
};

}  // namespace tarrow::rooms
