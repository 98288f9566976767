#pragma once
// Per-address budget of failed lookups by account code (and by reward code), so codes cannot
// be guessed at speed. Only misses are charged: players behind one carrier address who use
// their own codes never run dry, while a guesser, who mostly misses, is held to the refill
// rate. Time is passed in (seconds on any steady scale) so the rule steps deterministically.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarrow::backend {

class RateLimiter {
 public:
  struct Limits {
    double burst = 10;           ///< misses an address may make at once
    double refillSeconds = 30;   ///< one more miss allowed per this many seconds
    size_t maxAddresses = 100000;  ///< bound on the table; idle addresses are dropped first
  };

  explicit RateLimiter(Limits limits) : limits_(limits) {}

  /// Whether the address may make a lookup now (it has a miss left to spend).
  bool allowed(const std::string& address, double now);
  /// Spends one miss of the address.
  void charge(const std::string& address, double now);

 private:
  struct Bucket {
    double tokens;
    double at;  ///< when tokens was last brought up to date
  };
  Bucket& refreshed(const std::string& address, double now);
  void prune(double now);

  Limits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tarrow::backend
