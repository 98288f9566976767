#pragma once
// What several backend processes behind one address must agree on, kept in Redis: the lookup
// and recovery budgets (a guesser spread over processes meets one budget) and a count of
// writes, so a ranking cached by one process is rendered again after a write by another.
// Commands go through the shared pool of synchronous connections. When Redis cannot be
// reached an operation says so (nullopt) and the caller falls back to what this process knows.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/redis/RedisPool.h"

namespace tarrow::backend {

class ServerLog;

class SharedBudgets {
 public:
  /// "redis://HOST:PORT/N"; nullptr and `error` set when the URL is malformed or nothing answers.
  static std::unique_ptr<SharedBudgets> connect(const std::string& url, ServerLog& log, std::string& error,
                                                size_t connections = 8);
  ~SharedBudgets();

  struct Bucket {
    double burst = 10;         ///< misses at once
    double refillSeconds = 30;  ///< one more per this many seconds
  };
  /// Seconds until the named budget of the address has a miss to spend (0: it has one now);
  /// with `charge`, one miss is spent first. `now`: unix seconds, the same scale on every process.
  std::optional<double> bucket(std::string_view budget, const std::string& address, double now, const Bucket& b,
                               bool charge);
  /// Remembers (address, code) as used successfully, for `seconds`.
  void remember(std::string_view budget, const std::string& address, std::string_view code, double seconds);
  std::optional<bool> remembered(std::string_view budget, const std::string& address, std::string_view code);

  /// Counts one write of any process; the count as it stands.
  std::optional<uint64_t> bumpWrites();
  std::optional<uint64_t> writes();

 private:
  SharedBudgets(redis::RedisUrl url, size_t connections, ServerLog& log) : pool_(std::move(url), connections), log_(log) {}
  /// Runs one command (argv form); the reply's text or integer as text.
  std::optional<std::string> command(const std::vector<std::string>& argv);

  redis::RedisPool pool_;
  ServerLog& log_;
  std::mutex mutex_;
  bool warned_ = false;  ///< one log line per spell of Redis being away
};

}  // namespace tarrow::backend
