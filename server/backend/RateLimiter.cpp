#include "server/backend/RateLimiter.h"

#include <algorithm>

namespace tarrow::backend {

RateLimiter::Bucket& RateLimiter::refreshed(const std::string& address, double now) {
  auto [it, added] = buckets_.try_emplace(address, Bucket{limits_.burst, now});
  Bucket& b = it->second;
  if (!added && now > b.at) {
    double refill = limits_.refillSeconds > 0 ? (now - b.at) / limits_.refillSeconds : limits_.burst;
    b.tokens = std::min(limits_.burst, b.tokens + refill);
    b.at = now;
  }
  return b;
}

bool RateLimiter::allowed(const std::string& address, double now) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) return limits_.burst >= 1;
  return refreshed(address, now).tokens >= 1;
}

void RateLimiter::charge(const std::string& address, double now) {
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= limits_.maxAddresses && !buckets_.count(address)) prune(now);
  Bucket& b = refreshed(address, now);
  b.tokens = std::max(0.0, b.tokens - 1);
}

void RateLimiter::prune(double now) {
  // A bucket that has refilled completely carries no memory of misses: dropping it loses nothing.
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    double refill = limits_.refillSeconds > 0 ? (now - it->second.at) / limits_.refillSeconds : limits_.burst;
    if (it->second.tokens + refill >= limits_.burst) it = buckets_.erase(it);
    else ++it;
  }
  if (buckets_.size() >= limits_.maxAddresses) buckets_.clear();  // under a flood of addresses: start over
}

}  // namespace tarrow::backend
