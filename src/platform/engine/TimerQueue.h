#pragma once
// Delayed calls scheduled by operation name, in game seconds. A call whose owner has been
// destroyed never runs; calls without an owner (engine housekeeping) always do.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Object.h"

namespace tarrow {

class Component;

class TimerQueue {
 public:
  explicit TimerQueue(const double* now) : now_(now) {}

  void schedule(const Component* owner, const std::string& name, double delay, double period,
                std::function<void()> fn);
  void cancel(const Component* owner, const std::string& name);
  void cancelAll(const Component* owner);
  bool pending(const Component* owner, const std::string& name) const;
  /// Runs every call due now that was scheduled before this pass began.
  void runDue();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Ref<const Object> owner;
    bool hasOwner;
    const Component* ownerKey;
    std::string name;
    double period;  // 0: once
    std::function<void()> fn;
  };
  using Key = std::pair<double, uint64_t>;  // due time, scheduling order
  const double* now_;
  std::multimap<Key, Entry> entries_;
  uint64_t nextSeq_ = 0;
};

}  // namespace tarrow
