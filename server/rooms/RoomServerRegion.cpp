// The core's side of a region of nodes: what it publishes, what it asks and how it answers
// the clients once the region has answered.
#include <fmt/format.h>

#include "server/rooms/RoomServer.h"

namespace tarrow::rooms {

using namespace tarrow::net;

// A client sent here by another node presents its room name and token. Nothing is joined yet: the
// token goes to the region as a TakeSeat question, and answered() completes the join or refuses
// it.
void RoomServer::handle(Session& s, const up::ClaimSeat& m, int64_t) {
  bool random = m.operation == Operation::JoinRandomRoom;
  // The operation comes from the client, so any value other than JoinRandomRoom is treated as
  // JoinRoom; refusals then always name one of the two joins.
  Operation op = random ? Operation::JoinRandomRoom : Operation::JoinRoom;
  if (!region_) return refuse(s, op, FailureCode::InvalidRequest, "this server serves no region");
  if (!mayJoin(s, op)) return;
  PropertyMap props = joinProperties(s, m.playerProperties);
  if (std::string why = valid_.merged({}, props); !why.empty()) return refuse(s, op, FailureCode::InvalidRequest, why);
  askRegion(s, RegionAsk{.kind = RegionAsk::Kind::TakeSeat, .room = m.room, .token = m.token},
            Asked{.operation = op, .room = m.room, .playerProperties = std::move(props)});
}

// Stamps the question with a fresh ticket and the asker's version and user ID, and keeps what
// answered() will need under that ticket. region_ must be set. The asker is kept by connection ID,
// not by pointer, because the session may be gone when the answer comes.
void RoomServer::askRegion(Session& s, RegionAsk ask, Asked asked) {
  ask.ticket = nextTicket_++;
  ask.appVersion = s.appVersion;
  ask.userId = s.userId;
  asked.connection = s.id;
  asked.kind = ask.kind;
  // A friend lookup may overlap anything; a create or join holds the next one back.
  if (ask.kind != RegionAsk::Kind::FindFriends) s.asking = true;
  // Recorded before the question goes out, so that its answer cannot find the ticket unknown.
  asked_[ask.ticket] = std::move(asked);
  region_->ask(std::move(ask));
}

// Finishes a request begun by askRegion(). The entry is taken out of asked_ first, so a ticket
// answered twice, or never issued, does nothing.
void RoomServer::answered(RegionAnswer& a, int64_t now) {
  auto it = asked_.find(a.ticket);
  if (it == asked_.end()) return;
  Asked asked = std::move(it->second);
  asked_.erase(it);
  // Released ahead of every return below; otherwise a refused claim or a lost connection would
  // leave the name marked as being claimed.
  if (asked.kind == RegionAsk::Kind::ClaimName) claiming_.erase(asked.room);
  auto found = sessions_.find(asked.connection);
  Session* s = found == sessions_.end() ? nullptr : found->second.get();
  if (s && asked.kind != RegionAsk::Kind::FindFriends) s->asking = false;
  if (!s || !s->ready) {
    // Its connection went meanwhile: a name claimed for it is given back; a reserved seat lapses.
    if (asked.kind == RegionAsk::Kind::ClaimName && a.ok) region_->dropRoom(asked.room);
    return;
  }
  Operation op = asked.operation;
  switch (asked.kind) {
    case RegionAsk::Kind::ClaimName: {
      if (!a.ok) return refuse(*s, op, a.code, a.message);
      // Checked again: the connection may have joined a room or reached a limit meanwhile.
      std::string why = s->room ? "already in a room"
                        : rooms_.count(asked.room) ? "a room with that name already exists"
                        : static_cast<int>(rooms_.size()) >= limits_.maxRooms ? "the server holds its limit of rooms"
                        : s->roomsHeld >= limits_.maxRoomsPerConnection ? "the connection holds its limit of rooms"
                                                                         : "";
      if (!why.empty()) {
        // The name is given back only when no room here bears it; dropping it otherwise would
        // withdraw a living room from the region.
        if (!rooms_.count(asked.room)) region_->dropRoom(asked.room);
        return refuse(*s, op, s->room ? FailureCode::AlreadyInRoom : FailureCode::LimitExceeded, why);
      }
      return openRoom(*s, asked.room, std::move(asked.settings), asked.playerProperties, a.order, now);
    }
    case RegionAsk::Kind::FindRoom:
    case RegionAsk::Kind::FindRandomRoom: {
      if (s->room) return refuse(*s, op, FailureCode::AlreadyInRoom, "already in a room");
      if (a.unavailable && asked.kind == RegionAsk::Kind::FindRandomRoom) {
        // The rooms held here are still served while the region cannot be asked.
        Room* best = pickRandomRoom(*s, asked.filter, asked.playerProperties);
        if (best) return join(*s, *best, asked.playerProperties, false, now);
      }
      if (!a.ok) return refuse(*s, op, a.code, a.message);
      // The room lives on another node: the client gets that node's address with the room and
      // token, the same two values a ClaimSeat brings.
      if (!a.local) {
        ++counters_.redirects;
        return send(*s, down::Redirect{a.address, a.room, a.token, op});
      }
      auto room = rooms_.find(a.room);
      // The answer is heard some time after the question, so the room may have been deleted since
      // and has to be looked up again.
      if (room == rooms_.end() || room->second->appVersion() != s->appVersion)
        return refuse(*s, op, op == Operation::JoinRandomRoom ? FailureCode::NoMatchingRoom : FailureCode::RoomNotFound,
                      "no room with that name");
      return joinNamed(*s, *room->second, asked.playerProperties, op, now);
    }
    case RegionAsk::Kind::TakeSeat: {
      if (s->room) return refuse(*s, op, FailureCode::AlreadyInRoom, "already in a room");
      auto room = rooms_.find(asked.room);
      bool random = op == Operation::JoinRandomRoom;
      if (!a.ok || room == rooms_.end() || room->second->appVersion() != s->appVersion)
        return refuse(*s, op, random ? FailureCode::NoMatchingRoom : FailureCode::RoomNotFound,
                      a.ok ? "no room with that name" : a.message);
      return joinNamed(*s, *room->second, asked.playerProperties, op, now);
    }
    case RegionAsk::Kind::FindFriends: {
      if (!a.ok) return refuse(*s, Operation::FindFriends, a.code, a.message);
      // Connections of this node are known here first-hand.
      for (auto& f : a.friends) {
        auto here = byUserId_.find(f.userId);
        if (f.userId.empty() || here == byUserId_.end()) continue;
        // Relies on every user ID in byUserId_ having a live session; at() throws if one is left
        // behind.
        const Session& other = *sessions_.at(here->second);
        f.online = true;
        f.room = other.room ? other.room->name() : std::string();
      }
      return send(*s, down::FriendList{std::move(a.friends)});
    }
  }
}

// Publishes first, then hears answers, then takes the new view. The sets hold only names and the
// state is read here, so a room changed five times since the last call is published once, and one
// opened and deleted in between is just dropped.
void RoomServer::syncRegion(int64_t now) {
  for (const auto& name : regionRooms_) {
    auto it = rooms_.find(name);
    if (it == rooms_.end()) {
      region_->dropRoom(name);
      continue;
    }
    region_->putRoom(regionEntry(*it->second));
  }
  // Cleared before the answers are handled: those can open or join rooms, and the names they add
  // must survive until the next call.
  regionRooms_.clear();
  for (const auto& user : regionUsers_) {
    auto it = byUserId_.find(user);
    if (it == byUserId_.end()) {
      region_->dropUser(user);
      continue;
    }
    const Session& s = *sessions_.at(it->second);
    region_->putUser(user, s.room ? s.room->name() : std::string());
  }
  regionUsers_.clear();
  for (RegionAnswer& a : region_->takeAnswers()) answered(a, now);
  if (region_->viewRevision() != regionView_.revision) {
    // The old view is kept aside because the listings sent to the lobbies are the difference
    // between the two.
    RegionView before = std::move(regionView_);
    regionView_ = region_->view();
    pushRegionListings(before);
  }
}

// Sends lobby members the difference between two views, grouped by app version. If the lobbies
// were shown A and B and the view now holds a changed A and a new C, they receive A and C as
// listings and B as removed.
void RoomServer::pushRegionListings(const RegionView& before) {
  // What the other nodes' rooms look like now against what the lobbies were shown.
  static const std::map<std::string, std::pair<std::string, RoomListing>> none;
  // A view that is not up counts as empty: losing the region removes the other nodes' rooms from
  // the lobbies, and its return lists them all again.
  const auto& was = before.up ? before.listings : none;
  const auto& is = regionView_.up ? regionView_.listings : none;
  std::map<std::string, std::vector<RoomListing>> byVersion;
  for (const auto& [name, entry] : is) {
    auto old = was.find(name);
    if (rooms_.count(name) || (old != was.end() && old->second == entry)) continue;
    byVersion[entry.first].push_back(entry.second);
  }
  for (const auto& [name, entry] : was) {
    // A room this node holds now is not reported as removed, even if it has left the other nodes'
    // listings, since clients can still join it here.
    if (is.count(name) || rooms_.count(name)) continue;
    RoomListing gone;
    gone.name = name;
    gone.removed = true;
    byVersion[entry.first].push_back(gone);
  }
  for (auto& [version, list] : byVersion) {
    std::vector<ConnectionId> to;
    for (auto& [id, s] : sessions_)
      if (s->inLobby && s->appVersion == version) to.push_back(id);
    if (!to.empty()) sendRoomList(std::move(list), to);
  }
}

RegionRoom RoomServer::regionEntry(const Room& r) {
  // The values are matched by position, so their order must follow the fields of RegionRoom.
  RegionRoom entry{r.name(), r.appVersion(), r.order(), r.settings().isOpen, r.settings().isVisible,
                   r.playerCount(), r.settings().maxPlayers, r.listing(false).properties, {}};
  // Inactive members still have a place in the room; their user IDs go along so the region knows
  // whom it is kept for.
  for (const auto& [actor, m] : r.members())
    if (!m.active) entry.keptFor.push_back(m.userId);
  return entry;
}

// The region's figure is added to this node's own, so it must not include this node. With 40 ready
// here and 60 in the view the result is 100, or 40 while the view is down.
int32_t RoomServer::appPlayers() const {
  return readyCount() + (region_ && regionView_.up ? regionView_.players : 0);
}

int32_t RoomServer::appRooms() const {
  return static_cast<int32_t>(rooms_.size()) + (region_ && regionView_.up ? regionView_.rooms : 0);
}

}  // namespace tarrow::rooms
