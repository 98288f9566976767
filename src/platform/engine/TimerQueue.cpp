/*
 * Keeps delayed calls sorted by due time, then by scheduling order, and runs the due ones from the
 * front. Cancelling matches on the raw owner pointer and name, while the weak reference decides at
 * run time whether the owner still exists.
 */
#include "platform/engine/TimerQueue.h"

#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

void TimerQueue::schedule(const Component* owner, const std::string& name, double delay, double period,
                          std::function<void()> fn) {
  Entry e{Ref<const Object>(owner), owner != nullptr, owner, name, period, std::move(fn)};
  entries_.emplace(Key{*now_ + std::max(0.0, delay), nextSeq_++}, std::move(e));
}

void TimerQueue::cancel(const Component* owner, const std::string& name) {
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.ownerKey == owner && kv.second.name == name; });
}

void TimerQueue::cancelAll(const Component* owner) {
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.ownerKey == owner; });
}

bool TimerQueue::pending(const Component* owner, const std::string& name) const {
  for (const auto& [key, e] : entries_)
    if (e.ownerKey == owner && e.name == name) return true;
  return false;
}

void TimerQueue::runDue() {
  // Entries numbered from here on, repeats included, wait for the next pass, so a zero-delay call
  // that reschedules itself cannot loop forever.
  const uint64_t passStart = nextSeq_;
  while (!entries_.empty()) {
    auto it = entries_.begin();
    while (it != entries_.end() && it->first.second >= passStart) ++it;
    if (it == entries_.end() || it->first.first > *now_ + kTimeEpsilon) break;
    Entry e = std::move(it->second);
    double due = it->first.first;
    entries_.erase(it);
    if (e.hasOwner && !e.owner) continue;  // owner destroyed
    auto* owner = static_cast<const Component*>(e.owner.get());
    if (owner && owner->isDestroyed()) continue;
    if (e.period > 0.0) {
      Entry again = e;
      // Counting from the due time avoids drift: a 0.5 s period due at 2.0 but run at 2.1 repeats
      // at 2.5. Queued before fn runs, so fn can cancel its own repeat.
      entries_.emplace(Key{due + e.period, nextSeq_++}, std::move(again));
    }
    e.fn();
  }
}

}  // namespace tarrow
