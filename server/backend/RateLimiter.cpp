/*
 * Keeps a token bucket per address: charge() takes a token, allowed() and secondsUntilAllowed()
 * only look. An address with no token left may still pass with a code that recently succeeded from
 * it, as noted by succeeded(). When a shared budget is set it is asked first, and the local maps
 * under mutex_ decide when it gives no answer.
 */
#include "server/backend/RateLimiter.h"

#include <algorithm>

#include "server/backend/SharedBudgets.h"

namespace tarrow::backend {

RateLimiter::Bucket& RateLimiter::refreshed(const std::string& address, double now) {
  auto [it, added] = buckets_.try_emplace(address, Bucket{limits_.burst, now});
  Bucket& b = it->second;
  // A new bucket is already full, and a clock that stepped back adds nothing.
  if (!added && now > b.at) {
    // refillSeconds is the time for one token: at 10, a gap of 25 seconds adds 2.5, capped at
    // burst.
    double refill = limits_.refillSeconds > 0 ? (now - b.at) / limits_.refillSeconds : limits_.burst;
    b.tokens = std::min(limits_.burst, b.tokens + refill);
    b.at = now;
  }
  return b;
}

std::string RateLimiter::pairKey(const std::string& address, std::string_view code) {
  std::string key = address;
  key += '\n';  // never part of an address
  key += code;
  return key;
}

std::optional<double> RateLimiter::sharedWait(const std::string& address, bool charge) {
  if (!shared_) return std::nullopt;
  return shared_->bucket(budget_, address, sharedClock_(), {limits_.burst, limits_.refillSeconds}, charge);
}

bool RateLimiter::allowed(const std::string& address, double now, std::string_view code) {
  if (auto wait = sharedWait(address, false)) {
    if (*wait <= 0) return true;
    if (code.empty()) return false;
    // No answer about the code falls through to the local budget.
    if (auto known = shared_->remembered(budget_, address, code)) return *known;
  }
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  // An unknown address counts as a full bucket and is not stored, so merely asking never grows the
  // map.
  if (it == buckets_.end() ? limits_.burst >= 1 : refreshed(address, now).tokens >= 1) return true;
  if (code.empty()) return false;
  auto known = known_.find(pairKey(address, code));
  return known != known_.end() && now - known->second <= limits_.knownCodeSeconds;
}

void RateLimiter::charge(const std::string& address, double now) {
  sharedWait(address, true);  // the local budget is charged too: it answers while Redis is away
  std::lock_guard lock(mutex_);
  // Makes room only when this address would add an entry at the cap.
  if (buckets_.size() >= limits_.maxAddresses && !buckets_.count(address)) prune(now);
  Bucket& b = refreshed(address, now);
  // Stops at zero, so charges on an empty bucket do not build up a debt.
  b.tokens = std::max(0.0, b.tokens - 1);
}

void RateLimiter::succeeded(const std::string& address, std::string_view code, double now) {
  if (code.empty() || limits_.knownCodeSeconds <= 0) return;
  if (shared_) shared_->remember(budget_, address, code, limits_.knownCodeSeconds);
  std::lock_guard lock(mutex_);
  std::string key = pairKey(address, code);
  if (known_.size() >= limits_.maxKnownCodes && !known_.count(key)) {
    std::erase_if(known_, [&](const auto& entry) { return now - entry.second > limits_.knownCodeSeconds; });
    // Under a flood of successful codes start over: forgetting costs convenience, never protection.
    if (known_.size() >= limits_.maxKnownCodes) known_.clear();
  }
  known_[key] = now;
}

double RateLimiter::secondsUntilAllowed(const std::string& address, double now) {
  if (auto wait = sharedWait(address, false)) return *wait;
  std::lock_guard lock(mutex_);
  if (!buckets_.count(address)) return 0;
  double tokens = refreshed(address, now).tokens;
  // Time for the missing part of one token: with 0.25 left and 8 seconds per token, 6 seconds.
  return tokens >= 1 ? 0 : (1 - tokens) * limits_.refillSeconds;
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
