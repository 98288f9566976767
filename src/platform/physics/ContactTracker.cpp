/*
 * Compares the pairs touched in a step with those already entered and turns the result into
 * events. A step runs beginStep(), touch() per contact, then endStep(); forget() drops pairs
 * outside that cycle.
 */
#include "platform/physics/ContactTracker.h"

#include <utility>

namespace tarrow {

ContactTracker::Pair& ContactTracker::touch(int idA, Collider* a, int idB, Collider* b, bool trigger) {
  if (idB < idA) {
    std::swap(idA, idB);
    std::swap(a, b);
  }
  // Repeated touches return the same entry, so its points accumulate.
  auto [it, fresh] = seen_.try_emplace(Key{idA, idB, trigger});
  if (fresh) {
    it->second.idA = idA;
    it->second.idB = idB;
    it->second.a = a;
    it->second.b = b;
    it->second.trigger = trigger;
  }
  return it->second;
}

std::vector<ContactTracker::Event> ContactTracker::endStep() {
  std::vector<Event> events;
  for (auto it = active_.begin(); it != active_.end();) {
    // First miss: 0 < 1, so the pair stays; second in a row: 1 < 1 fails and it exits. Being seen
    // overwrites the entry, resetting the count.
    if (seen_.count(it->first) || it->second.missedSteps++ < kGraceSteps) {
      ++it;
      continue;
    }
    events.push_back({Phase::Exit, std::move(it->second)});
    it = active_.erase(it);
  }
  for (auto& [key, pair] : seen_) {
    auto [it, fresh] = active_.insert_or_assign(key, pair);
    events.push_back({fresh ? Phase::Enter : Phase::Stay, pair});
  }
  seen_.clear();
  return events;
}

std::vector<ContactTracker::Pair> ContactTracker::forget(const std::function<bool(const Pair&)>& pick) {
  std::vector<Pair> ended;
  for (auto it = active_.begin(); it != active_.end();) {
    if (pick(it->second)) {
      ended.push_back(std::move(it->second));
      it = active_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(seen_, [&](const auto& kv) { return pick(kv.second); });
  return ended;
}

}  // namespace tarrow
