/*
 * Keeps the state of one room and answers questions about it; sending messages and deciding when a
 * member goes are left to the caller. Members are held in a map ordered by actor number, which
 * electMaster() relies on. Views and buffered events belong together: taking a view or a member
 * away also takes the events that joiners could no longer use.
 */
#include "server/rooms/Room.h"

#include <algorithm>
#include <set>

namespace tarrow::rooms {

RoomMember* Room::member(int32_t actor) {
  auto it = members_.find(actor);
  return it == members_.end() ? nullptr : &it->second;
}

RoomMember* Room::inactiveMember(const std::string& userId) {
  for (auto& [actor, m] : members_)
    if (!m.active && m.userId == userId) return &m;
  return nullptr;
}

RoomMember& Room::addMember(ConnectionId connection, const std::string& nickname, const std::string& userId,
                            net::PropertyMap properties) {
  // Inactive members count as taken too. With numbers 0, 1 and 3 in use, the new member gets 2.
  std::set<int32_t> taken;
  for (auto& [actor, m] : members_) taken.insert(m.number);
  int32_t number = 0;
  while (taken.count(number)) ++number;
  // Actor numbers only grow, so a newcomer does not inherit a departed player's number or the view
  // ids built from it.
  int32_t actor = nextActor_++;
  RoomMember& m = members_[actor];
  m.actor = actor;
  m.number = number;
  m.connection = connection;
  m.nickname = nickname;
  m.userId = userId;
  m.properties = std::move(properties);
  return m;
}

void Room::removeMember(int32_t actor) {
  members_.erase(actor);
  // Ids are gathered first because removeView() erases from the map being walked.
  std::vector<int32_t> gone;
  for (auto& [id, v] : views_)
    if (v.creator == actor && !v.sceneObject) gone.push_back(id);
  for (int32_t id : gone) removeView(id);
  // Scene objects outlive their creator, and so does the event that makes them for joiners.
  std::erase_if(buffer_, [&](const BufferedEvent& e) {
    // Ids of objects placed in a scene are not in views_, so calls this actor buffered on them go
    // as well.
    auto v = views_.find(e.viewId);
    return e.sender == actor && !(v != views_.end() && v->second.sceneObject);
  });
}

int Room::activeCount() const {
  return static_cast<int>(std::count_if(members_.begin(), members_.end(), [](const auto& kv) { return kv.second.active; }));
}

bool Room::electMaster() {
  // The role stays where it is while its holder is an active member: a lower-numbered
  // player coming back from inactive does not take it over.
  if (RoomMember* current = member(master_); current && current->active) return false;
  int32_t next = 0;
  // The map is in ascending order, so the first active member is the lowest actor. With none
  // active, next stays 0 and the room has no master.
  for (auto& [actor, m] : members_)
    if (m.active) {
      next = actor;
      break;
    }
  if (next == master_) return false;
  master_ = next;
  return true;
}

int32_t Room::ownerOf(int32_t viewId) const {
  // Placed scene objects are not recorded in views_, so their ids are answered by range alone.
  if (viewId > 0 && viewId < kSceneViewIdLimit) return master_;
  auto it = views_.find(viewId);
  if (it == views_.end()) return 0;
  return it->second.sceneObject ? master_ : it->second.creator;
}

void Room::removeView(int32_t viewId) {
  views_.erase(viewId);
  std::erase_if(buffer_, [viewId](const BufferedEvent& e) { return e.viewId == viewId; });
}

net::PlayerRecord Room::record(const RoomMember& m) const {
  return {m.actor, m.number, m.nickname, m.userId, m.properties, m.active};
}

net::RoomRecord Room::record() const {
  net::RoomRecord r;
  r.name = name_;
  r.settings = settings_;
  r.masterActor = master_;
  for (auto& [actor, m] : members_) r.players.push_back(record(m));
  r.scene = scene_;
  return r;
}

net::RoomListing Room::listing(bool removed) const {
  net::RoomListing l;
  l.name = name_;
  l.playerCount = playerCount();
  l.maxPlayers = settings_.maxPlayers;
  l.isOpen = settings_.isOpen;
  l.removed = removed;
  // A key named for the lobby but not set in the room is left out of the listing.
  for (const auto& key : settings_.propertiesListedInLobby) {
    auto it = settings_.customProperties.find(key);
    if (it != settings_.customProperties.end()) l.properties[key] = it->second;
  }
  return l;
}

}  // namespace tarrow::rooms
