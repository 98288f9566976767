/*
 * Reads the room's player map, keyed by actor number; returned pointers point into it, so erasing
 * an entry leaves them dangling.
 */
#include "platform/net/CurrentRoom.h"

namespace tarrow::net {

int CurrentRoom::activePlayerCount() const {
  int n = 0;
  // A bool adds as 1 or 0, so only players still present raise the count.
  for (const auto& [actor, p] : players_) n += !p.isInactive;
  return n;
}

const Player* CurrentRoom::player(int actor) const {
  auto it = players_.find(actor);
  return it == players_.end() ? nullptr : &it->second;
}

Player* CurrentRoom::player(int actor) {
  auto it = players_.find(actor);
  return it == players_.end() ? nullptr : &it->second;
}

std::vector<const Player*> CurrentRoom::players() const {
  std::vector<const Player*> out;
  out.reserve(players_.size());
  for (auto& [actor, p] : players_) out.push_back(&p);
  return out;
}

}  // namespace tarrow::net
