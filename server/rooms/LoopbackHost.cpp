/*
 * Runs a room server core in-process: pump() takes packets off the loopback links, feeds them to
 * the core, lets it advance, then empties its outbox onto the links. A null core_ means stopped:
 * open() then gives nullptr and pump() does nothing until start() makes a fresh core with no
 * rooms.
 */
#include "server/rooms/LoopbackHost.h"

#include <cmath>

namespace tarrow::rooms {

LoopbackHost::LoopbackHost(ServerLimits limits, Log& log, net::LinkConditions conditions)
    : limits_(limits), log_(log), conditions_(conditions) {
  start();
}

LoopbackHost::~LoopbackHost() { stop(); }

int64_t LoopbackHost::nowMs() const { return std::llround(now_ * 1000.0); }

std::shared_ptr<net::LoopbackLink> LoopbackHost::open(const std::string&) {
  if (!core_) return nullptr;
  net::LinkConditions conditions = conditions_;
  conditions.seed += 0x9e3779b97f4a7c15ull * ++linksOpened_;  // each link its own, repeatable draws
  auto link = std::make_shared<net::LoopbackLink>(&now_, conditions);
  links_[core_->open(nowMs())] = link;
  return link;
}

void LoopbackHost::setConditions(const net::LinkConditions& conditions) {
  conditions_ = conditions;
  for (auto& [id, link] : links_) {
    net::LinkConditions c = conditions;
    // Each link keeps its own seed, or the open links would all draw the same losses.
    c.seed = link->conditions().seed;
    link->setConditions(c);
  }
}

void LoopbackHost::pump() {
  if (!core_) return;
  int64_t ms = nowMs();
  // Ended links are gathered first, since erasing from links_ inside the loop would invalidate its
  // iterator.
  std::vector<ConnectionId> ended;
  for (auto& [id, link] : links_) {
    net::LoopbackLink::Packet p;
    while (link->nextForServer(p)) {
      if (p.close) {
        ended.push_back(id);
        break;
      }
      core_->receive(id, p.channel, p.data, ms);
    }
  }
  for (ConnectionId id : ended) {
    core_->closed(id, ms);
    links_.erase(id);
  }
  core_->advance(ms);
  for (auto& out : core_->outbox()) {
    auto it = links_.find(out.to);
    if (it == links_.end()) continue;
    if (out.close) {
      it->second->closeFromServer();
      // Outbox entries are in order, so a goodbye queued before the close has been sent already;
      // later entries for this id are skipped above.
      links_.erase(it);
    } else {
      it->second->sendToClient(out.channel, *out.data);
    }
  }
  core_->outbox().clear();
}

void LoopbackHost::stop() {
  for (auto& [id, link] : links_) link->closeFromServer();
  links_.clear();
  core_.reset();
}

void LoopbackHost::start() {
  if (!core_) core_ = std::make_unique<RoomServer>(limits_, log_);
}

}  // namespace tarrow::rooms
