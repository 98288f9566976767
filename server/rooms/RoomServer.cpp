/*
 * Holds a game server's sessions, rooms and lobby in memory and turns client messages into replies
 * queued in an outbox. A connection enters through open, must send its hello first, and then has
 * its messages checked by receive and passed to the matching handle overload. Handlers change the
 * shared session and room maps, then send, broadcast or refuse; with a region set, some requests
 * are asked of it first. Time is handed in by the caller, so timeouts, expiry and lobby updates
 * depend on regular calls to advance. Dropping a session destroys it, so code must return after
 * dropping its own.
 */
#include "server/rooms/RoomServer.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "platform/crypto/IdentityTicket.h"
#include "platform/net/MessageCodec.h"

namespace tarrow::rooms {

using namespace tarrow::net;

namespace {
// Least time between two sweeps in advance. A hello timeout or an expired place is therefore acted
// on up to this much late, plus whatever gap the caller leaves between calls.
constexpr int64_t kSweepIntervalMs = 20;
constexpr int64_t kAppStatsStepMs = 20;      ///< the application counts go out in steps this far apart
constexpr int64_t kMaxAppStatsSlots = 1000;  ///< and to at most this many slices of the connections
// These two player properties are filled from the ticket by joinProperties and guarded by
// writesProtectedKey. The refusal text in SetPlayerProperties spells both names out, so a change
// here needs one there too.
const std::string kStatusKey = "status";
const std::string kVerifiedKey = "verificado";

int64_t systemUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

// valid_ is built from the member limits_, not from the parameter, which has been moved from by
// then. Members are initialised in the order the class declares them, so limits_ has to be
// declared ahead of valid_.
RoomServer::RoomServer(ServerLimits limits, Log& log)
    : limits_(std::move(limits)), log_(log), valid_(limits_), unixClock_(systemUnixSeconds) {
  counters_.open = !trustsTickets();
  if (counters_.open)
    log_.warning("no identity ticket secret (identity.ticketSecret): running open, user IDs are taken on trust");
}

// ---- connections -------------------------------------------------------------------------

ConnectionId RoomServer::open(int64_t nowMs, const std::string& address) {
  // Zero is skipped when the counter wraps because it stands for nobody: a room with creator 0 has
  // lost its creator, and an inactive member has connection 0.
  ConnectionId id = nextConnection_++;
  if (nextConnection_ == 0) nextConnection_ = 1;
  auto session = std::make_unique<Session>(id, nowMs, limits_.messagesPerSecond, limits_.messageBurst,
                                           limits_.bytesPerSecond, limits_.byteBurst);
  Session& s = *session;
  s.address = address;
  sessions_[id] = std::move(session);
  // Erases the session directly instead of calling endSession, which would take one off the
  // address's count although this connection was not yet added to it. The Bye is queued ahead of
  // the closing entry, and s dangles once the lambda returns.
  auto turnAway = [&](ByeReason reason, const char* why) {
    send(s, down::Bye{reason, why});
    outbox_.push_back({id, Channel::Reliable, nullptr, true});
    sessions_.erase(id);
  };
  // The newcomer is already in sessions_, hence > and not >=. With maxClients at 100, the
  // hundredth connection makes the size 100 and stays; the next makes it 101 and is turned away.
  if (static_cast<int>(sessions_.size()) > limits_.maxClients) {
    turnAway(ByeReason::ServerFull, "the server is full");
  } else if (!address.empty() && perAddress_[address] >= limits_.maxConnectionsPerAddress) {
    log_.warningf("connection from {} turned away: the address holds {} connections", address, perAddress_[address]);
    turnAway(ByeReason::TooManyConnections, "too many connections from this address");
  } else if (!address.empty()) {
    // Counted once admitted and taken off again in endSession.
    ++perAddress_[address];
  }
  return id;
}

void RoomServer::closed(ConnectionId connection, int64_t nowMs) { endSession(connection, nowMs); }

// Leaving the room comes first: leave needs the session's room and actor, and may delete the room,
// which lowers roomsHeld before it is read below. An unknown ID is ignored, so a close reported
// after drop has already ended the session does nothing.
void RoomServer::endSession(ConnectionId id, int64_t now) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  // Asks for the place to be kept; leave does so if the room has a player time-to-live, and the
  // same user can then take it back by joining again.
  if (s.room) leave(s, /*becomeInactive=*/true, LeaveReason::Requested, /*notify=*/false, now);
  auto u = byUserId_.find(s.userId);
  // A later hello with the same user ID overwrites this entry, so it may point at a newer
  // connection. Erasing it without the comparison would make that player look offline in
  // FindFriends.
  if (u != byUserId_.end() && u->second == id) {
    byUserId_.erase(u);
    userChanged(s.userId);
  }
  auto i = byIdentity_.find(s.identity);
  if (i != byIdentity_.end() && i->second == id) byIdentity_.erase(i);
  // Removing the entry at zero keeps the map from growing with addresses that have no connection
  // left.
  if (auto a = perAddress_.find(s.address); a != perAddress_.end() && --a->second <= 0) perAddress_.erase(a);
  if (s.roomsHeld > 0) {
    // Its empty rooms go now: a time-to-live keeps a room for its creator, not for no one.
    std::vector<std::string> gone;
    for (auto& [name, room] : rooms_) {
      if (room->creator != id) continue;
      // Cleared before deleteRoom runs, so that it finds no creator and leaves roomsHeld alone. A
      // room that still has members lives on without a creator, and afterDeparture deletes it at
      // once when the last of them leaves.
      room->creator = 0;
      // Names are gathered first because deleteRoom erases from rooms_, which this loop is
      // walking.
      if (room->members().empty()) gone.push_back(name);
    }
    for (const auto& name : gone) deleteRoom(name);
  }
  sessions_.erase(id);
}

// Queues the Bye while the session exists, cleans up, then queues the closing entry behind
// everything else sent to it. The ID is copied because endSession destroys s; a caller holding the
// same session must not touch it afterwards.
void RoomServer::drop(Session& s, ByeReason reason, const std::string& why, int64_t now) {
  log_.warningf("connection {} ({}) dropped: {}", s.id, s.nickname.empty() ? "?" : s.nickname, why);
  // A replaced connection has its own counter, raised by the hello handler.
  if (reason != ByeReason::Replaced) ++counters_.connectionsDropped;
  ConnectionId id = s.id;
  send(s, down::Bye{reason, why});
  endSession(id, now);
  outbox_.push_back({id, Channel::Reliable, nullptr, true});
}

// Size and rate are tested before the bytes are decoded, so an oversized or flooding message costs
// no parsing. Each failed check here drops the connection; a request that is well formed but not
// allowed is refused later by its handler, and the connection stays.
void RoomServer::receive(ConnectionId connection, Channel channel, std::span<const uint8_t> data, int64_t now) {
  auto it = sessions_.find(connection);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  ++counters_.messagesIn;
  counters_.bytesIn += static_cast<int64_t>(data.size());
  if (data.size() > static_cast<size_t>(limits_.maxMessageBytes))
    return drop(s, ByeReason::MessageTooLarge, fmt::format("message of {} bytes (limit {})", data.size(), limits_.maxMessageBytes), now);
  if (!s.messages.take(1, now) || !s.bytes.take(static_cast<double>(data.size()), now))
    return drop(s, ByeReason::Flooding, "message rate above the limit", now);
  auto message = decodeClientMessage(data, &s.callNamesUp);
  if (!message) return drop(s, ByeReason::ProtocolError, fmt::format("malformed message ({} bytes)", data.size()), now);
  bool isHello = std::holds_alternative<up::Hello>(*message);
  // One comparison catches two faults. A ready session sending a hello gives true == true, a
  // second hello; a session that is not ready sending something else gives false == false, a
  // message too early. Handlers other than the hello's can thus rely on s.ready.
  if (s.ready == isHello)
    return drop(s, ByeReason::ProtocolError, isHello ? "second hello" : fmt::format("{} before hello", messageName(*message)), now);
  bool streams = std::holds_alternative<up::Streams>(*message);
  // Holds both ways: stream updates must use the stream channel, and nothing else may.
  if ((channel == Channel::Stream) != streams)
    return drop(s, ByeReason::ProtocolError, fmt::format("{} on the wrong channel", messageName(*message)), now);
  // A handler may drop this session, so nothing may use s after this line.
  std::visit([&](const auto& m) { handle(s, m, now); }, *message);
}

// ---- handshake, clock, lobby -------------------------------------------------------------

void RoomServer::handle(Session& s, const up::Hello& m, int64_t now) {
  // A failed check drops the connection before ready is set or the user ID is entered in the maps.
  // In ticket mode the name and user ID in the hello must still be well formed, though the
  // ticket's values replace them.
  if (m.protocol != kProtocolVersion)
    return drop(s, ByeReason::ProtocolMismatch, fmt::format("protocol {} (server speaks {})", m.protocol, kProtocolVersion), now);
  if (!valid_.nickname(m.nickname, true) || !valid_.nickname(m.userId, true) || !valid_.name(m.appVersion, true))
    return drop(s, ByeReason::ProtocolError, "invalid nickname, user ID or version", now);
  if (trustsTickets()) {
    // The ticket is checked against Unix seconds from unixClock_, not against now, which is the
    // caller's millisecond time used for rates and timeouts.
    TicketCheck ticket = checkTicket(m.ticket, limits_.ticketSecret, unixClock_());
    // The ticket's nickname becomes the user ID, so it must pass the server's own name rules, and
    // here, unlike the hello's, without the flag passed above.
    if (ticket.fault == TicketFault::None && !valid_.nickname(ticket.claims.nickname))
      ticket.fault = TicketFault::Malformed;
    if (ticket.fault != TicketFault::None) {
      ++counters_.helloRefused;
      return drop(s, ByeReason::IdentityRefused, ticketFaultText(ticket.fault), now);
    }
    // The account's own nickname is its user ID, whatever the hello said.
    s.nickname = s.userId = ticket.claims.nickname;
    s.identity = std::to_string(ticket.claims.accountId);
    s.status = ticket.claims.status;
    s.verified = ticket.claims.verified;
    if (auto it = byIdentity_.find(s.identity); it != byIdentity_.end() && it->second != s.id) {
      // The newer connection wins: the older one is most likely a device that lost its link.
      ++counters_.connectionsReplaced;
      // The old session must be gone before the new one is entered. Ending it turns its room place
      // inactive, so this connection can reclaim it, and removes its entries from byUserId_ and
      // byIdentity_, which are written anew below. The iterator is invalid after this call.
      drop(*sessions_.at(it->second), ByeReason::Replaced, "signed in again from another connection", now);
    }
    byIdentity_[s.identity] = s.id;
  } else {
    // No identity is set in open mode, so the identity comparisons in joinNamed and join find such
    // sessions equal, and a kept place goes by user ID alone.
    s.nickname = m.nickname;
    s.userId = m.userId.empty() ? fmt::format("user-{}", s.id) : m.userId;
  }
  s.ready = true;
  s.appVersion = m.appVersion;
  // The last hello wins the user ID. The entry must point at a live session, because FindFriends
  // looks it up with at(), which throws on a missing one.
  byUserId_[s.userId] = s.id;
  userChanged(s.userId);
  send(s, down::Welcome{kProtocolVersion, timestamp(now), appPlayers(), appRooms(), s.userId});
}

void RoomServer::handle(Session& s, const up::Ping& m, int64_t now) { send(s, down::Pong{m.clientTime, timestamp(now)}); }

void RoomServer::handle(Session& s, const up::JoinLobby&, int64_t) {
  // Lobby and room exclude each other: a member is refused here, and join clears inLobby.
  if (s.room) return refuse(s, Operation::Lobby, FailureCode::AlreadyInRoom, "leave the room before joining the lobby");
  s.inLobby = true;
  send(s, down::LobbyJoined{});
  std::vector<RoomListing> listed;
  for (auto& [name, room] : rooms_)
    if (room->appVersion() == s.appVersion && room->listedInLobby()) listed.push_back(room->listing(false));
  // A room held by this server is listed from rooms_ above, so its regional entry is skipped and
  // no name comes twice.
  if (region_ && regionView_.up)
    for (const auto& [name, entry] : regionView_.listings)
      if (entry.first == s.appVersion && !rooms_.count(name)) listed.push_back(entry.second);
  // Sent even when nothing is listed, so the client gets a list, if an empty one, after
  // LobbyJoined.
  sendRoomList(std::move(listed), {s.id});
}

void RoomServer::handle(Session& s, const up::LeaveLobby&, int64_t) {
  s.inLobby = false;
  send(s, down::LobbyLeft{});
}

// ---- rooms -------------------------------------------------------------------------------

bool RoomServer::mayJoin(Session& s, Operation op) {
  if (s.room) {
    refuse(s, op, FailureCode::AlreadyInRoom, "already in a room");
    return false;
  }
  // While a question to the region is open the session has no room yet, so s.room alone would let
  // a second request through and the player could be seated twice.
  if (s.asking) {
    refuse(s, op, FailureCode::InvalidRequest, "a room request is under way");
    return false;
  }
  return true;
}

// The request is checked in full before a room is made. Without a region the room opens at once;
// with one, its name is claimed first and the validated settings wait in Asked.
void RoomServer::handle(Session& s, const up::CreateRoom& m, int64_t now) {
  if (!mayJoin(s, Operation::CreateRoom)) return;
  std::string name = m.name;
  if (name.empty()) {
    // Names made here must not clash with another node's.
    do name = region_ ? fmt::format("room-{}-{}", region_->nodeName(), ++generatedNames_) : fmt::format("room-{}", ++generatedNames_);
    while (rooms_.count(name));
  }
  if (!valid_.name(name)) return refuse(s, Operation::CreateRoom, FailureCode::InvalidRequest, "invalid room name");
  // claiming_ holds names asked of the region but not yet opened. Without it, two creators could
  // claim the same name through this server while the first answer is pending.
  if (rooms_.count(name) || claiming_.count(name))
    return refuse(s, Operation::CreateRoom, FailureCode::RoomExists, "a room with that name already exists");
  if (static_cast<int>(rooms_.size()) >= limits_.maxRooms)
    return refuse(s, Operation::CreateRoom, FailureCode::LimitExceeded, "the server holds its limit of rooms");
  if (s.roomsHeld >= limits_.maxRoomsPerConnection)
    return refuse(s, Operation::CreateRoom, FailureCode::LimitExceeded,
                  fmt::format("a connection may hold {} rooms it created", limits_.maxRoomsPerConnection));
  RoomSettings settings = m.settings;
  // Zero asks for the largest size. With a limit of 16, 0 becomes 16, 5 stays 5, and 17 or -1 is
  // refused.
  if (settings.maxPlayers == 0) settings.maxPlayers = limits_.maxPlayersPerRoom;
  if (settings.maxPlayers < 0 || settings.maxPlayers > limits_.maxPlayersPerRoom)
    return refuse(s, Operation::CreateRoom, FailureCode::InvalidRequest,
                  fmt::format("room size must be 1 to {}", limits_.maxPlayersPerRoom));
  // Times to live outside the range are pulled into it rather than refused: a negative one becomes
  // 0, and one above the limit becomes the limit.
  settings.playerTtlMs = std::clamp(settings.playerTtlMs, 0, limits_.maxPlayerTtlMs);
  settings.emptyRoomTtlMs = std::clamp(settings.emptyRoomTtlMs, 0, limits_.maxEmptyRoomTtlMs);
  PropertyMap creatorProperties = joinProperties(s, m.playerProperties);
  // merged answers with an empty string when the result fits and with the reason when it does not.
  // The starting set is empty because neither room nor member exists yet, and the later checks run
  // only while no reason has been found.
  std::string why = valid_.merged({}, settings.customProperties);
  if (why.empty()) why = valid_.merged({}, creatorProperties);
  if (why.empty() && settings.propertiesListedInLobby.size() > static_cast<size_t>(limits_.maxPropertyKeys))
    why = "too many properties listed in the lobby";
  for (const auto& key : settings.propertiesListedInLobby)
    if (why.empty() && !valid_.name(key)) why = "invalid lobby property name";
  if (!why.empty()) return refuse(s, Operation::CreateRoom, FailureCode::InvalidRequest, why);
  // A Null value means "remove": it has no place in a new set.
  settings.customProperties.clear();
  // Merged from the message, since the copy in settings was cleared just above.
  mergeProperties(settings.customProperties, m.settings.customProperties);
  if (region_) {
    // The name is the region's: claimed there first, the room opens with the answer.
    claiming_.insert(name);
    // A throwaway room, used to derive the region's entry by the same code as a real one. It does
    // not enter rooms_, so its order of 0 is compared with no other room's.
    Room opening(name, s.appVersion, settings, 0);
    RegionRoom entry = regionEntry(opening);
    entry.players = 1;  // its creator, who hears of it once the entry is in the region
    // Asked carries what is needed to open the room later, since the message itself does not
    // outlive this call.
    askRegion(s, RegionAsk{.kind = RegionAsk::Kind::ClaimName, .entry = std::move(entry)},
              Asked{.operation = Operation::CreateRoom, .room = name, .settings = std::move(settings),
                    .playerProperties = std::move(creatorProperties)});
    return;
  }
  openRoom(s, name, std::move(settings), creatorProperties, nextRoomOrder_++, now);
}

// Enters a room that has already been checked and seats its creator; no limit is tested here. The
// creator field and roomsHeld change together, and deleteRoom and checkInvariants depend on the
// two agreeing.
void RoomServer::openRoom(Session& s, const std::string& name, RoomSettings settings, const PropertyMap& creatorProperties,
                          uint64_t order, int64_t now) {
  auto room = std::make_unique<Room>(name, s.appVersion, std::move(settings), order);
  Room& r = *room;
  r.creator = s.id;
  ++s.roomsHeld;
  rooms_[name] = std::move(room);
  log_.infof("room '{}' created by {} (size {})", name, s.nickname, r.settings().maxPlayers);
  join(s, r, creatorProperties, /*created=*/true, now);
}

void RoomServer::handle(Session& s, const up::JoinRoom& m, int64_t now) {
  if (!mayJoin(s, Operation::JoinRoom)) return;
  PropertyMap props = joinProperties(s, m.playerProperties);
  if (std::string why = valid_.merged({}, props); !why.empty())
    return refuse(s, Operation::JoinRoom, FailureCode::InvalidRequest, why);
  auto it = rooms_.find(m.name);
  // Asked only when the room is not here and the name is valid. An invalid name falls through to
  // the plain "not found" below.
  if (it == rooms_.end() && region_ && valid_.name(m.name))
    return askRegion(s, RegionAsk{.kind = RegionAsk::Kind::FindRoom, .room = m.name},
                     Asked{.operation = Operation::JoinRoom, .room = m.name, .playerProperties = std::move(props)});
  // A room of another app version is reported as missing, not as incompatible, in line with the
  // lobby, which does not list it either.
  if (it == rooms_.end() || it->second->appVersion() != s.appVersion)
    return refuse(s, Operation::JoinRoom, FailureCode::RoomNotFound, "no room with that name");
  joinNamed(s, *it->second, props, Operation::JoinRoom, now);
}

// Seats a player in a known room, either in a place kept for its user ID or in a new one. The kept
// place is settled first because it changes which of the later tests apply.
void RoomServer::joinNamed(Session& s, Room& room, const PropertyMap& props, Operation op, int64_t now) {
  // A random join's pick that no longer takes the player is refused as a random join is.
  bool random = op == Operation::JoinRandomRoom;
  auto fail = [&](FailureCode code, std::string why) {
    refuse(s, op, random ? FailureCode::NoMatchingRoom : code, std::move(why));
  };
  RoomMember* place = room.inactiveMember(s.userId);
  if (place && place->identity != s.identity) return fail(FailureCode::NotAllowed, "that place belongs to another account");
  if (place) {
    // What the returning player brings is merged into what it left; the limits hold for the sum.
    if (std::string why = valid_.merged(place->properties, props); !why.empty()) return fail(FailureCode::InvalidRequest, why);
  }
  // A returning player skips both tests. Its place was kept while it was away, so it gets back
  // into a room that has since been closed or filled.
  if (!place && !room.settings().isOpen) return fail(FailureCode::RoomClosed, "the room is closed");
  if (!place && room.isFull()) return fail(FailureCode::RoomFull, "the room is full");
  join(s, room, props, false, now);
}

void RoomServer::handle(Session& s, const up::JoinRandomRoom& m, int64_t now) {
  if (!mayJoin(s, Operation::JoinRandomRoom)) return;
  PropertyMap props = joinProperties(s, m.playerProperties);
  if (std::string why = valid_.merged({}, props); !why.empty())
    return refuse(s, Operation::JoinRandomRoom, FailureCode::InvalidRequest, why);
  if (region_)
    return askRegion(s, RegionAsk{.kind = RegionAsk::Kind::FindRandomRoom, .filter = m.filter},
                     Asked{.operation = Operation::JoinRandomRoom, .filter = m.filter, .playerProperties = std::move(props)});
  Room* best = pickRandomRoom(s, m.filter, props);
  if (!best) return refuse(s, Operation::JoinRandomRoom, FailureCode::NoMatchingRoom, "no open room with a free place");
  join(s, *best, props, false, now);
}

// Returns the oldest matching room, by lowest order, so early rooms fill before later ones; null
// when none fits. The choice does not depend on how rooms_ is sorted.
Room* RoomServer::pickRandomRoom(const Session& s, const PropertyMap& filter, const PropertyMap& props) {
  Room* best = nullptr;
  for (auto& [name, room] : rooms_) {
    const RoomSettings& rs = room->settings();
    if (room->appVersion() != s.appVersion || !rs.isVisible || !rs.isOpen || room->isFull()) continue;
    // A place kept there under this user ID for another account is not this player's, and
    // one of its own takes what it brings only within the limits.
    if (const RoomMember* kept = room->inactiveMember(s.userId);
        kept && (kept->identity != s.identity || !valid_.merged(kept->properties, props).empty()))
      continue;
    // A key missing from the room fails the match, and values must be equal, with no ranges. An
    // empty filter matches every room that got this far.
    bool matches = std::all_of(filter.begin(), filter.end(), [&](const auto& kv) {
      auto p = rs.customProperties.find(kv.first);
      return p != rs.customProperties.end() && p->second == kv.second;
    });
    if (matches && (!best || room->order() < best->order())) best = room.get();
  }
  return best;
}

// Seats the player without testing whether the room is open or has space, so callers check that
// first. A kept place retains its actor number and old properties; otherwise a new member is
// added.
void RoomServer::join(Session& s, Room& room, const PropertyMap& playerProperties, bool created, int64_t now) {
  RoomMember* m = room.inactiveMember(s.userId);
  if (m && m->identity != s.identity) m = nullptr;  // the callers refuse this; never take it over
  if (m) {
    m->active = true;
    m->connection = s.id;
    m->nickname = s.nickname;
    mergeProperties(m->properties, playerProperties);
  } else {
    PropertyMap props;
    // Merging into an empty set, rather than copying, drops Null values, which mean "remove".
    mergeProperties(props, playerProperties);
    m = &room.addMember(s.id, s.nickname, s.userId, std::move(props));
    m->identity = s.identity;
  }
  s.room = &room;
  s.actor = m->actor;
  s.inLobby = false;
  userChanged(s.userId);
  // -1 means the room has an active player, which stops the clock that expireMembers reads.
  room.emptySinceMs = -1;
  bool masterChanged = room.electMaster();

  // The newcomer hears of the room first, then gets the buffered objects and calls in the order
  // they happened, since a call may address an object created earlier in the buffer. The others
  // are told last.
  send(s, down::JoinedRoom{room.record(), m->actor, created});
  for (const auto& e : room.buffer()) {
    // An entry holds either a call or ready-made bytes. Calls are encoded anew for each receiver,
    // see sendCall; object messages are shared.
    if (e.call) sendCall(s.id, *e.call);
    else send(s.id, e.message);
  }
  broadcast(room, pack(down::PlayerJoined{room.record(*m)}), m->actor);
  if (masterChanged) broadcast(room, pack(down::MasterChanged{room.master()}), m->actor);
  roomChanged(room);
}

void RoomServer::handle(Session& s, const up::LeaveRoom& m, int64_t now) {
  if (!s.room) {
    // Answered even without a room, so a client whose leave crosses an expulsion still gets its
    // reply.
    send(s, down::LeftRoom{LeaveReason::Requested});
    return;
  }
  leave(s, m.becomeInactive, LeaveReason::Requested, true, now);
}

// The session is detached before anyone is told, so it no longer counts as a member.
// afterDeparture may delete the room, so neither room nor m may be used after it.
void RoomServer::leave(Session& s, bool becomeInactive, LeaveReason reason, bool notify, int64_t now) {
  Room& room = *s.room;
  int32_t actor = s.actor;
  s.room = nullptr;
  s.actor = 0;
  userChanged(s.userId);
  if (notify) send(s, down::LeftRoom{reason});
  RoomMember* m = room.member(actor);
  if (!m) return;
  // A place is kept only if the leaver asks for it and the room allows it. With a time-to-live of
  // 0 the member is removed at once, whatever was asked.
  if (becomeInactive && room.settings().playerTtlMs > 0) {
    m->active = false;
    m->connection = 0;
    m->inactiveSinceMs = now;
    broadcast(room, pack(down::PlayerLeft{actor, true}));
  } else {
    room.removeMember(actor);
    broadcast(room, pack(down::PlayerLeft{actor, false}));
  }
  afterDeparture(room, now);
}

// For a member with no live session; leave does the same work for one that has a session to detach
// and notify.
void RoomServer::removeMember(Room& room, int32_t actor, int64_t now) {
  room.removeMember(actor);
  broadcast(room, pack(down::PlayerLeft{actor, false}));
  afterDeparture(room, now);
}

void RoomServer::afterDeparture(Room& room, int64_t now) {
  // An elected master of 0 means that nobody is left to lead, so there is no change to announce.
  if (room.electMaster() && room.master() != 0) broadcast(room, pack(down::MasterChanged{room.master()}));
  roomChanged(room);
  // Set only when the clock is not running yet. Removing an inactive member later must not restart
  // the empty-room time.
  if (room.activeCount() == 0 && room.emptySinceMs < 0) room.emptySinceMs = now;
  // Members includes inactive ones, so a kept place holds the room open. Once none remain, the
  // room goes now if it has no empty time or no creator; otherwise expireMembers ends it.
  if (room.members().empty() && (room.settings().emptyRoomTtlMs == 0 || room.creator == 0)) deleteRoom(room.name());
}

void RoomServer::deleteRoom(const std::string& name) {
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return;
  // Reported while the room still exists, as its entry is about to go.
  roomChanged(*it->second);
  // Gives the creator back one of its allowed rooms. A creator of 0 has no session to credit.
  if (auto c = sessions_.find(it->second->creator); it->second->creator != 0 && c != sessions_.end()) --c->second->roomsHeld;
  log_.infof("room '{}' closed down", name);
  // Erased last, because name may refer to the room's own string, as when afterDeparture passes
  // room.name().
  rooms_.erase(it);
}

// Removes kept places whose time has run out, then rooms that have stood empty long enough. Both
// are collected before being removed, so that no map is changed while it is being walked.
void RoomServer::expireMembers(int64_t now) {
  std::vector<std::string> empty;
  for (auto& [name, room] : rooms_) {
    std::vector<int32_t> expired;
    for (auto& [actor, m] : room->members())
      if (!m.active && now - m.inactiveSinceMs >= room->settings().playerTtlMs) expired.push_back(actor);
    for (int32_t actor : expired) {
      room->removeMember(actor);
      broadcast(*room, pack(down::PlayerLeft{actor, false}));
      roomChanged(*room);
    }
    // The empty time runs from when the last active player left, not from when the last place
    // expired. With a player time of 60 s and an empty time of 30 s, the place expires at 60 s and
    // the room goes in the same sweep.
    if (room->members().empty() && room->emptySinceMs >= 0 && now - room->emptySinceMs >= room->settings().emptyRoomTtlMs)
      empty.push_back(name);
  }
  for (const auto& name : empty) deleteRoom(name);
}

// ---- inside a room -----------------------------------------------------------------------

void RoomServer::handle(Session& s, const up::SetRoomProperties& m, int64_t) {
  if (!s.room) return refuse(s, Operation::SetProperties, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  // The master writes the room's properties; any member may claim a first-writer key.
  bool onlyClaims = std::all_of(m.changes.begin(), m.changes.end(), [&](const auto& kv) {
    const auto& keys = limits_.firstWriterRoomKeys;
    return std::find(keys.begin(), keys.end(), kv.first) != keys.end();
  });
  // all_of is true for an empty set, so a write without changes needs the extra test to count as
  // no claim. One ordinary key among the claims makes the whole write the master's business.
  if (room.master() != s.actor && !(onlyClaims && !m.changes.empty()))
    return refuse(s, Operation::SetProperties, FailureCode::NotAllowed, "only the master changes the room's properties");
  if (std::string why = valid_.merged(room.settings().customProperties, m.changes); !why.empty())
    return refuse(s, Operation::SetProperties, FailureCode::InvalidRequest, why);
  // Checked and set in this one step: of two members claiming a first-writer key, the one
  // the server hears first holds it and the other is refused as a whole write.
  for (const std::string& key : limits_.firstWriterRoomKeys) {
    auto claim = m.changes.find(key);
    if (claim == m.changes.end()) continue;
    if (room.settings().customProperties.count(key))
      return refuse(s, Operation::SetProperties, FailureCode::InvalidRequest, "\"" + key + "\" is already set");
    // A claim speaks for its writer only: one member cannot hand the first place to another.
    if (!(claim->second == Value(int32_t(s.actor))))
      return refuse(s, Operation::SetProperties, FailureCode::NotAllowed, "\"" + key + "\" names only its writer's own actor number");
  }
  // Reached only after every key has passed, so a refused write leaves the properties untouched.
  mergeProperties(room.settings().customProperties, m.changes);
  broadcast(room, pack(down::RoomPropertiesChanged{s.actor, m.changes}));
  const auto& listed = room.settings().propertiesListedInLobby;
  // Lobby listings need refreshing only when a property shown there has changed.
  for (const auto& [key, value] : m.changes)
    if (std::find(listed.begin(), listed.end(), key) != listed.end()) roomChanged(room);
}

void RoomServer::handle(Session& s, const up::SetPlayerProperties& m, int64_t) {
  if (!s.room) return refuse(s, Operation::SetProperties, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  RoomMember* me = room.member(s.actor);
  if (writesProtectedKey(m.changes))
    return refuse(s, Operation::SetProperties, FailureCode::NotAllowed, "\"status\" and \"verificado\" come from the account");
  // The limits apply to the merged result, not to the change alone, so many small writes cannot
  // add up to more than a member may hold.
  if (std::string why = valid_.merged(me->properties, m.changes); !why.empty())
    return refuse(s, Operation::SetProperties, FailureCode::InvalidRequest, why);
  mergeProperties(me->properties, m.changes);
  broadcast(room, pack(down::PlayerPropertiesChanged{s.actor, s.actor, m.changes}));
}

void RoomServer::handle(Session& s, const up::SetRoomFlags& m, int64_t) {
  if (!s.room) return refuse(s, Operation::SetProperties, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  if (room.master() != s.actor)
    return refuse(s, Operation::SetProperties, FailureCode::NotAllowed, "only the master opens, closes, shows or hides the room");
  // Flags the message does not mark as changed keep their value, and the broadcast carries both as
  // they now stand.
  if (m.changeOpen) room.settings().isOpen = m.isOpen;
  if (m.changeVisible) room.settings().isVisible = m.isVisible;
  broadcast(room, pack(down::RoomFlagsChanged{room.settings().isOpen, room.settings().isVisible}));
  roomChanged(room);
}

void RoomServer::handle(Session& s, const up::Instantiate& m, int64_t now) {
  if (!s.room) return refuse(s, Operation::Instantiate, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  if (!valid_.name(m.prefab)) return refuse(s, Operation::Instantiate, FailureCode::InvalidRequest, "invalid prefab name");
  if (m.sceneObject && room.master() != s.actor)
    return refuse(s, Operation::Instantiate, FailureCode::NotAllowed, "only the master creates scene objects");
  // Each actor has its own block of view IDs, so clients can number objects without asking. Were
  // the block 1000 wide, actor 3 could use 3001 to 3999: 3000 leaves remainder 0 and is refused,
  // 4001 belongs to actor 4, and an ID in use is not free.
  if (m.viewId / kViewIdsPerActor != s.actor || m.viewId % kViewIdsPerActor == 0 || room.viewExists(m.viewId))
    return refuse(s, Operation::Instantiate, FailureCode::InvalidRequest, fmt::format("view id {} is not free for actor {}", m.viewId, s.actor));
  // Objects and buffered calls share one buffer and one limit, which also bounds what a newcomer
  // has to be sent.
  if (static_cast<int>(room.buffer().size()) >= limits_.maxBufferedEvents)
    return refuse(s, Operation::Instantiate, FailureCode::LimitExceeded, "the room holds its limit of objects and buffered calls");
  room.views()[m.viewId] = RoomView{s.actor, m.sceneObject};
  // Packed once: the same bytes go to the present members and into the buffer for those who join
  // later. The creator is left out of the broadcast because it made the object itself.
  SharedBytes data = pack(down::Instantiated{s.actor, m.viewId, m.prefab, m.position, m.rotation, m.sceneObject, timestamp(now)});
  room.buffer().push_back({s.actor, m.viewId, data, nullptr});
  broadcast(room, data, s.actor);
}

void RoomServer::handle(Session& s, const up::Destroy& m, int64_t) {
  if (!s.room) return refuse(s, Operation::Destroy, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  auto it = room.views().find(m.viewId);
  if (it == room.views().end()) return refuse(s, Operation::Destroy, FailureCode::InvalidRequest, "no such object");
  if (room.ownerOf(m.viewId) != s.actor)
    return refuse(s, Operation::Destroy, FailureCode::NotAllowed, "only the owner destroys an object");
  room.removeView(m.viewId);
  broadcast(room, pack(down::Destroyed{s.actor, m.viewId}), s.actor);
}

void RoomServer::handle(Session& s, const up::Call& m, int64_t now) {
  if (!s.room) return refuse(s, Operation::Call, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  // The method name is cut to 64 characters in the reply, since it may be the very thing that
  // failed the name check.
  if (!valid_.name(m.method) || !room.viewExists(m.viewId))
    return refuse(s, Operation::Call, FailureCode::InvalidRequest, fmt::format("no view {} for call '{:.64}'", m.viewId, m.method));
  if (m.args.size() > static_cast<size_t>(limits_.maxCallArguments))
    return refuse(s, Operation::Call, FailureCode::InvalidRequest, "too many arguments");
  bool buffered = isBuffered(m.target);
  if (buffered && static_cast<int>(room.buffer().size()) >= limits_.maxBufferedEvents)
    return refuse(s, Operation::Call, FailureCode::LimitExceeded, "the room holds its limit of buffered calls");
  // Shared and constant, so the buffer can hold the call while it is being sent, without a copy.
  auto call = std::make_shared<const down::Called>(down::Called{s.actor, m.viewId, m.method, m.args, timestamp(now)});
  if (buffered) room.buffer().push_back({s.actor, m.viewId, nullptr, call});
  if (m.target == CallTarget::MasterClient) {
    // The sender ran it already when it is the master itself.
    if (room.master() != s.actor)
      if (RoomMember* master = room.member(room.master()); master && master->active) sendCall(master->connection, *call);
    return;
  }
  broadcastCall(room, *call, s.actor);  // "All" ran on the sender when it was called
}

void RoomServer::handle(Session& s, const up::Streams& m, int64_t now) {
  // Dropped without a refusal: updates still on their way when a player leaves a room are no error
  // worth a reply.
  if (!s.room) return;
  Room& room = *s.room;
  down::Streams out;
  out.sender = s.actor;
  int32_t serverNow = timestamp(now);
  // A sent time in the future is not believed.
  auto ahead = static_cast<int16_t>(static_cast<uint16_t>(m.sentServerTime - static_cast<uint16_t>(serverNow)));
  out.sentServerTime = ahead > 0 ? static_cast<uint16_t>(serverNow) : m.sentServerTime;
  for (const auto& u : m.updates) {
    // Ownership is tested for each update, so one foreign view costs only its own update and the
    // rest still go out. The counter takes every refusal, while the log gets one line per
    // connection, as streams repeat quickly.
    if (room.ownerOf(u.viewId) == s.actor) {
      out.updates.push_back(u);
      continue;
    }
    ++counters_.streamUpdatesRefused;
    if (!s.streamRefusalLogged) {
      s.streamRefusalLogged = true;
      log_.warningf("connection {} ({}) wrote the stream of view {} it does not own; dropped", s.id, s.nickname, u.viewId);
    }
  }
  if (!out.updates.empty()) broadcast(room, pack(out), s.actor, Channel::Stream);
}

void RoomServer::handle(Session& s, const up::LoadScene& m, int64_t) {
  if (!s.room) return refuse(s, Operation::LoadScene, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  if (room.master() != s.actor) return refuse(s, Operation::LoadScene, FailureCode::NotAllowed, "only the master loads a scene for the room");
  if (!valid_.name(m.scene)) return refuse(s, Operation::LoadScene, FailureCode::InvalidRequest, "invalid scene name");
  room.scene() = m.scene;
  broadcast(room, pack(down::SceneLoaded{s.actor, m.scene}), s.actor);
}

void RoomServer::handle(Session& s, const up::Expel& m, int64_t now) {
  if (!s.room) return refuse(s, Operation::Expel, FailureCode::NotInRoom, "not in a room");
  Room& room = *s.room;
  if (room.master() != s.actor) return refuse(s, Operation::Expel, FailureCode::NotAllowed, "only the master expels a player");
  RoomMember* target = room.member(m.actor);
  if (!target || m.actor == s.actor) return refuse(s, Operation::Expel, FailureCode::InvalidRequest, "no such player to expel");
  log_.infof("room '{}': {} expelled actor {}", room.name(), s.nickname, m.actor);
  // An inactive member has no connection to notify, so only its place is removed.
  if (!target->active) return removeMember(room, m.actor, now);
  auto it = sessions_.find(target->connection);
  if (it == sessions_.end()) return removeMember(room, m.actor, now);
  // Goes through the target's own session, so that the target is detached and told why. The place
  // is not kept, whatever the room's time-to-live.
  leave(*it->second, false, LeaveReason::Expelled, true, now);
}

void RoomServer::handle(Session& s, const up::FindFriends& m, int64_t) {
  if (m.userIds.size() > static_cast<size_t>(limits_.maxFriendLookup))
    return refuse(s, Operation::FindFriends, FailureCode::LimitExceeded, fmt::format("more than {} user IDs", limits_.maxFriendLookup));
  // With a region the answer covers players on other nodes, so it comes later and not from the
  // maps below.
  if (region_) return askRegion(s, RegionAsk{.kind = RegionAsk::Kind::FindFriends, .userIds = m.userIds}, Asked{});
  down::FriendList list;
  for (const auto& id : m.userIds) {
    FriendRecord f{id, false, {}};
    // An unknown or empty ID comes back as offline rather than being left out, so the reply has
    // one record for each ID asked, in the same order.
    if (auto it = byUserId_.find(id); !id.empty() && it != byUserId_.end()) {
      const Session& other = *sessions_.at(it->second);
      f.online = true;
      if (other.room) f.room = other.room->name();
    }
    list.friends.push_back(std::move(f));
  }
  send(s, list);
}

// ---- time --------------------------------------------------------------------------------

void RoomServer::advance(int64_t now) {
  // Runs before the sweep and the pushes, so these work with what the region has answered so far.
  if (region_) syncRegion(now);
  if (now - lastSweepMs_ >= kSweepIntervalMs) {
    lastSweepMs_ = now;
    std::vector<ConnectionId> late;
    // Only sessions without a hello are timed here. They are collected first because drop erases
    // from sessions_.
    for (auto& [id, s] : sessions_)
      if (!s->ready && now - s->openedAtMs >= limits_.helloTimeoutMs) late.push_back(id);
    for (ConnectionId id : late) drop(*sessions_.at(id), ByeReason::HelloTimeout, "no hello in time", now);
    expireMembers(now);
  }
  pushAppStats(now);
  if (now - lastLobbyPushMs_ >= limits_.lobbyUpdateIntervalMs) {
    lastLobbyPushMs_ = now;
    pushLobbyUpdates();
    if (region_) region_->setCounts(readyCount(), static_cast<int32_t>(rooms_.size()));
  }
}

// Every connection hears the counts once an interval, but not all in the same instant: a
// message to thousands of peers at once comes back as thousands of acknowledgements at
// once, more than the socket holds, and the state updates arriving with them are lost.
// The connections are dealt into slots by their number, and each step of the interval
// serves the slots it has reached.
void RoomServer::pushAppStats(int64_t now) {
  // With an interval of 5000 ms, 5000 / 1000 is 5, so the 20 ms minimum holds and there are 250
  // slots. With 60000 ms a step is 60 ms and there are 1000 slots. An interval of 0 gives one
  // slot, served at each step.
  int64_t stepMs = std::max<int64_t>(kAppStatsStepMs, limits_.appStatsIntervalMs / kMaxAppStatsSlots);
  int64_t slots = std::max<int64_t>(1, limits_.appStatsIntervalMs / stepMs);
  int64_t step = now / stepMs;
  if (step <= lastAppStatsStep_) return;
  // Steps missed between two calls are made up for, but at most one full round of them. After step
  // 100, a call at step 103 serves steps 101 to 103; after a long pause each slot is served once,
  // not once per missed interval.
  int64_t from = std::max(lastAppStatsStep_ + 1, step - slots + 1);
  lastAppStatsStep_ = step;
  std::vector<bool> due(static_cast<size_t>(slots), false);
  for (int64_t k = from; k <= step; ++k) due[static_cast<size_t>(k % slots)] = true;
  SharedBytes data;
  for (auto& [id, s] : sessions_) {
    // With 250 slots, connection 507 falls into slot 7 and is served at steps 7, 257, 507 and so
    // on.
    if (!s->ready || !due[static_cast<size_t>(id % static_cast<uint64_t>(slots))]) continue;
    // Packed for the first connection that is due and shared by the rest, so a step with nobody to
    // serve costs no encoding.
    if (!data) data = pack(down::AppStats{appPlayers(), appRooms()});
    send(id, data);
  }
}

// Sends lobby members of each app version what changed since the last push. Several changes to one
// room within an interval become a single entry showing its latest state.
void RoomServer::pushLobbyUpdates() {
  if (dirtyRooms_.empty()) return;
  std::map<std::string, down::RoomList> byVersion;
  // The version is stored beside the name because a deleted room can no longer be asked for it.
  for (const auto& [name, version] : dirtyRooms_) {
    auto it = rooms_.find(name);
    bool listed = it != rooms_.end() && it->second->listedInLobby();
    if (listed) {
      byVersion[version].rooms.push_back(it->second->listing(false));
      announced_.insert(name);
    } else if (announced_.erase(name)) {
      // A removal is sent only for a name in announced_, and erasing the name makes it go out
      // once. A room both made and deleted between two pushes causes no message here.
      RoomListing gone;
      gone.name = name;
      gone.removed = true;
      byVersion[version].rooms.push_back(gone);
    }
  }
  dirtyRooms_.clear();
  for (auto& [version, list] : byVersion) {
    std::vector<ConnectionId> to;
    for (auto& [id, s] : sessions_)
      if (s->inLobby && s->appVersion == version) to.push_back(id);
    if (!to.empty()) sendRoomList(std::move(list.rooms), to);
  }
}

// ---- sending -----------------------------------------------------------------------------

SharedBytes RoomServer::pack(const ServerMessage& message) { return std::make_shared<const Bytes>(encode(message)); }

// Every data message passes through here to be counted and queued. The bytes are shared with the
// outbox, so one broadcast does not copy them per receiver.
void RoomServer::send(ConnectionId to, const SharedBytes& data, Channel channel) {
  if (data->size() > static_cast<size_t>(limits_.maxOutgoingBytes())) {
    // The bounds on what a room holds keep every answer below this; a message over it is a
    // fault here, and it must show.
    ++counters_.sendsDropped;
    log_.errorf("message of {} bytes to connection {} not sent (limit {})", data->size(), to, limits_.maxOutgoingBytes());
    return;
  }
  ++counters_.messagesOut;
  counters_.bytesOut += static_cast<int64_t>(data->size());
  outbox_.push_back({to, channel, data, false});
}

// Inactive members are passed over: they hold a place but have connection 0.
void RoomServer::broadcast(Room& room, const SharedBytes& data, int32_t exceptActor, Channel channel) {
  for (auto& [actor, m] : room.members())
    if (m.active && actor != exceptActor) send(m.connection, data, channel);
}

// Encoded with the receiver's own callNamesDown, so the bytes made for one connection cannot be
// reused for another. This is why broadcastCall does not pack once as broadcast does.
void RoomServer::sendCall(ConnectionId to, const down::Called& call) {
  auto it = sessions_.find(to);
  if (it == sessions_.end()) return;
  send(to, std::make_shared<const Bytes>(encode(ServerMessage(call), &it->second->callNamesDown)));
}

void RoomServer::broadcastCall(Room& room, const down::Called& call, int32_t exceptActor) {
  for (auto& [actor, m] : room.members())
    if (m.active && actor != exceptActor) sendCall(m.connection, call);
}

// Tells the client which operation failed and why; the session and its room stay as they were.
void RoomServer::refuse(Session& s, Operation op, FailureCode code, std::string message) {
  ++counters_.requestsRefused;
  send(s, down::Refused{op, code, std::move(message)});
}

void RoomServer::sendRoomList(std::vector<RoomListing> rooms, const std::vector<ConnectionId>& to) {
  // Clients merge what each list says, so a long list travels as several.
  size_t budget = static_cast<size_t>(limits_.maxMessageBytes);
  down::RoomList part;
  size_t bytes = 0;
  auto flush = [&] {
    SharedBytes data = pack(part);
    for (ConnectionId id : to) send(id, data);
    part.rooms.clear();
    bytes = 0;
  };
  for (auto& listing : rooms) {
    // Measured as a list of one, so whatever a list adds around its entries is counted each time
    // and the sum errs on the high side.
    size_t size = pack(down::RoomList{{listing}})->size();
    // With a budget of 1000 and sizes 400, 400 and 300, the first two travel together and the
    // third starts a new part. A listing larger than the budget goes alone, since an empty part is
    // not flushed.
    if (!part.rooms.empty() && bytes + size > budget) flush();
    bytes += size;
    part.rooms.push_back(std::move(listing));
  }
  // bytes is 0 here only if there were no rooms at all, in which case one empty list is sent.
  if (!part.rooms.empty() || bytes == 0) flush();
}

// The ticket's values overwrite whatever the client sent under these keys. In open mode the
// client's properties pass unchanged.
PropertyMap RoomServer::joinProperties(const Session& s, const PropertyMap& requested) const {
  PropertyMap props = requested;
  if (!trustsTickets()) return props;
  props[kStatusKey] = Value(s.status);
  props[kVerifiedKey] = Value(s.verified);
  return props;
}

bool RoomServer::writesProtectedKey(const PropertyMap& changes) const {
  return trustsTickets() && (changes.count(kStatusKey) || changes.count(kVerifiedKey));
}

// Checks the rules the handlers are meant to keep and returns the first one broken as text, or an
// empty string when they hold. It changes nothing, so it can be called between any two operations.
std::string RoomServer::checkInvariants() const {
  std::map<ConnectionId, int> held;
  for (const auto& [name, room] : rooms_) {
    if (room->creator != 0) {
      if (!sessions_.count(room->creator)) return fmt::format("room '{}' names a creator that is gone", name);
      ++held[room->creator];
    }
    if (room->playerCount() > room->settings().maxPlayers) return fmt::format("room '{}' holds more players than places", name);
    if (!valid_.merged({}, room->settings().customProperties).empty()) return fmt::format("room '{}' holds properties over the limits", name);
    for (const auto& [actor, m] : room->members()) {
      if (!valid_.merged({}, m.properties).empty()) return fmt::format("actor {} of '{}' holds properties over the limits", actor, name);
      if (trustsTickets()) {
        auto st = m.properties.find(kStatusKey);
        // An inactive member has no session to compare with, so its kept status is not checked.
        auto session = m.active ? sessions_.find(m.connection) : sessions_.end();
        if (session != sessions_.end() && (st == m.properties.end() || !(st->second == Value(session->second->status))))
          return fmt::format("actor {} of '{}' shows a status its ticket does not name", actor, name);
      }
    }
  }
  for (const auto& [id, s] : sessions_) {
    // roomsHeld must match a fresh count of the rooms naming this creator. A connection that made
    // none gets 0 from held.
    if (s->roomsHeld != held[id]) return fmt::format("connection {} counts {} rooms, holds {}", id, s->roomsHeld, held[id]);
    if (s->roomsHeld > limits_.maxRoomsPerConnection) return fmt::format("connection {} holds too many rooms", id);
  }
  if (static_cast<int>(rooms_.size()) > limits_.maxRooms) return "more rooms than the limit";
  return {};
}

int32_t RoomServer::readyCount() const {
  int32_t n = 0;
  for (auto& [id, s] : sessions_) n += s->ready ? 1 : 0;
  return n;
}

// Combines running totals with a snapshot: connections, rooms and players are counted anew at each
// call, and connections still waiting for their hello are left out.
ServerStats RoomServer::stats() const {
  ServerStats st = counters_;
  st.connections = readyCount();
  st.rooms = static_cast<int64_t>(rooms_.size());
  for (auto& [name, room] : rooms_) {
    int active = room->activeCount();
    st.playersInRooms += active;
    st.inactivePlayers += room->playerCount() - active;
  }
  return st;
}

// The room stays owned by rooms_, so the pointer is good only until the room is deleted; null if
// there is none by that name.
const Room* RoomServer::findRoom(const std::string& name) const {
  auto it = rooms_.find(name);
  return it == rooms_.end() ? nullptr : it->second.get();
}

}  // namespace tarrow::rooms
