#pragma once
// Rate bound for one connection: a burst may spend up to the capacity, and spending refills
// at a steady rate. Time is passed in (milliseconds) so the rule steps deterministically.
#include <algorithm>
#include <cstdint>

namespace tarrow::rooms {

class TokenBucket {
 public:
  TokenBucket(double perSecond, double capacity, int64_t nowMs)
      : rate_(perSecond), capacity_(capacity), tokens_(capacity), lastMs_(nowMs) {}

  /// Spends n tokens if there are enough; false (nothing spent) otherwise.
  bool take(double n, int64_t nowMs) {
    if (nowMs > lastMs_) {
      tokens_ = std::min(capacity_, tokens_ + rate_ * static_cast<double>(nowMs - lastMs_) / 1000.0);
      lastMs_ = nowMs;
    }
    if (tokens_ < n) return false;
    tokens_ -= n;
    return true;
  }

 private:
  double rate_;
  double capacity_;
  double tokens_;
  int64_t lastMs_;
};

}  // namespace tarrow::rooms
