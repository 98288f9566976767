/*
 * Runs the per-address budgets, the remembered codes and the write count as Redis commands. Every
 * operation goes through command(), which turns both a missing reply and an error reply into
 * nullopt and logs the moments when Redis goes away and comes back. The arithmetic of a budget
 * runs inside Redis as one Lua script, which Redis executes atomically, so two processes charging
 * the same address cannot overwrite each other's result.
 */
#include "server/backend/SharedBudgets.h"

#include "server/backend/ServerLog.h"

namespace tarrow::backend {

namespace {

// Refills the bucket to `now`, spends one miss when asked, and answers the seconds until one
// can be spent. Kept as a hash (tokens, time) that expires once it would be full again.
constexpr const char* kBucketScript = R"(
local burst, refill, now = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3])
local b = redis.call('HMGET', KEYS[1], 't', 'a')
local tokens, at = tonumber(b[1]), tonumber(b[2])
if not tokens then tokens, at = burst, now end
if now > at then
  if refill > 0 then tokens = math.min(burst, tokens + (now - at) / refill) else tokens = burst end
  at = now
end
if ARGV[4] == '1' then
  tokens = math.max(0, tokens - 1)
  redis.call('HSET', KEYS[1], 't', tostring(tokens), 'a', tostring(at))
  redis.call('EXPIRE', KEYS[1], math.ceil((burst - tokens) * refill) + 1)
end
if tokens >= 1 then return '0' end
return tostring((1 - tokens) * refill)
)";

std::string key(std::string_view budget, const std::string& address) {
  return "tarrow:budget:" + std::string(budget) + ":" + address;
}

}  // namespace

std::unique_ptr<SharedBudgets> SharedBudgets::connect(const std::string& url, ServerLog& log, std::string& error,
                                                      size_t connections) {
  auto parsed = redis::parseRedisUrl(url);
  if (!parsed) {
    error = "--redis wants redis://HOST:PORT/N, got " + url;
    return nullptr;
  }
  std::unique_ptr<SharedBudgets> s(new SharedBudgets(*parsed, connections, log));
  // The instance is returned only after one round trip has succeeded; otherwise it is destroyed
  // here.
  if (!s->command({"PING"})) {
    error = "no Redis answers at " + url;
    return nullptr;
  }
  return s;
}

SharedBudgets::~SharedBudgets() = default;

std::optional<std::string> SharedBudgets::command(const std::vector<std::string>& argv) {
  auto reply = pool_.command(argv);
  std::optional<std::string> out;
  if (reply && reply->isError()) log_.warning("redis: " + reply->text);
  else if (reply) out = reply->text;
  // Locked only after the reply is in, so a slow command holds up no other thread; the lock keeps
  // warned_ and its log line in step.
  std::lock_guard lock(mutex_);
  if (!out && !warned_) {
    log_.warning("redis at " + pool_.where() + " is not answering; budgets are this process's own until it does");
    warned_ = true;
  } else if (out && warned_) {
    log_.info("redis answers again; budgets are shared");
    warned_ = false;
  }
  return out;
}

std::optional<double> SharedBudgets::bucket(std::string_view budget, const std::string& address, double now,
                                            const Bucket& b, bool charge) {
  // With burst 10 and refill 30, a first charge leaves 9 tokens, answers 0 and expires the key
  // after 31 seconds; at 0.5 tokens the answer is 15. Without a charge nothing is stored, and the
  // refill is worked out afresh on the next call.
  auto r = command({"EVAL", kBucketScript, "1", key(budget, address), std::to_string(b.burst),
                    std::to_string(b.refillSeconds), std::to_string(now), charge ? "1" : "0"});
  if (!r) return std::nullopt;
  try {
    return std::stod(*r);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void SharedBudgets::remember(std::string_view budget, const std::string& address, std::string_view code,
                             double seconds) {
  // Fractions are cut off and the lifetime is at least 1, because Redis rejects an expiry of 0.
  // Another success with the same code restarts the lifetime.
  command({"SET", key(budget, address) + ":" + std::string(code), "1", "EX",
           std::to_string(std::max<int64_t>(1, static_cast<int64_t>(seconds)))});
}

std::optional<bool> SharedBudgets::remembered(std::string_view budget, const std::string& address, std::string_view code) {
  auto r = command({"EXISTS", key(budget, address) + ":" + std::string(code)});
  if (!r) return std::nullopt;
  return *r == "1";
}

std::optional<uint64_t> SharedBudgets::bumpWrites() {
  auto r = command({"INCR", "tarrow:writes"});
  if (!r) return std::nullopt;
  return std::stoull(*r);
}

std::optional<uint64_t> SharedBudgets::writes() {
  auto r = command({"GET", "tarrow:writes"});
  if (!r) return std::nullopt;
  // An empty text counts as 0: no write has been counted yet.
  return r->empty() ? 0 : std::stoull(*r);
}

}  // namespace tarrow::backend
