#pragma once
// Per-address budget of failed lookups by account code (and by reward code), so codes cannot
// be guessed at speed. Only misses are charged: players behind one carrier address who use
// their own codes never run dry, while a guesser, who mostly misses, is held to the refill
// rate. A throttled address is still answered for the codes it used successfully lately, so
// one player's typos do not lock out the other devices behind the same address, while no new
// code can be tested from it. Time is passed in (seconds on any steady scale) so the rule
// steps deterministically.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarrow::backend {

class SharedBudgets;

class RateLimiter {
 public:
  struct Limits {
    double burst = 10;                ///< misses an address may make at once
    double refillSeconds = 30;        ///< one more miss allowed per this many seconds
    double knownCodeSeconds = 86400;  ///< a code used successfully stays answered this long while throttled
    size_t maxAddresses = 100000;     ///< bound on the budget table; idle addresses are dropped first
    size_t maxKnownCodes = 200000;    ///< bound on the remembered (address, code) pairs
  };

  explicit RateLimiter(Limits limits) : limits_(limits) {}

  /// From now on the budgets live in Redis under `budget`, shared with every process that names
  /// the same one, on the shared clock (unix seconds); while Redis is away this process's own
  /// budgets answer.
  void share(SharedBudgets* shared, std::string budget, std::function<double()> sharedClock) {
    shared_ = shared;
    budget_ = std::move(budget);
    sharedClock_ = std::move(sharedClock);
  }

  /// Whether the address may make a lookup of `code` now: it has a miss left to spend, or it
  /// used that code successfully within the last `knownCodeSeconds`.
  bool allowed(const std::string& address, double now, std::string_view code = {});
  /// Spends one miss of the address.
  void charge(const std::string& address, double now);
  /// Remembers that the address used the code successfully.
  void succeeded(const std::string& address, std::string_view code, double now);
  /// Seconds until the address has a miss to spend again (0 when it has one now).
  double secondsUntilAllowed(const std::string& address, double now);

 private:
  struct Bucket {
    double tokens;
    double at;  ///< when tokens was last brought up to date
  };
  Bucket& refreshed(const std::string& address, double now);
  void prune(double now);
  static std::string pairKey(const std::string& address, std::string_view code);

  std::optional<double> sharedWait(const std::string& address, bool charge);

  Limits limits_;
  SharedBudgets* shared_ = nullptr;
  std::string budget_;
  std::function<double()> sharedClock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::unordered_map<std::string, double> known_;  ///< address + code → last successful use
};

}  // namespace tarrow::backend
