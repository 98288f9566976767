/*
 * Sends commands over pooled hiredis connections and copies the replies into values that outlive
 * hiredis's own. A pipeline holds a Lease for its whole run, and a single command is a pipeline of
 * one. The mutex covers the idle list and the open count, but is not held while connecting or
 * talking to the server.
 */
#include "server/redis/RedisPool.h"

#include <hiredis/hiredis.h>

#include <regex>

namespace tarrow::redis {

std::optional<RedisUrl> parseRedisUrl(const std::string& url) {
  static const std::regex form(R"(redis://([^:/]+):(\d{1,5})(?:/(\d{1,4}))?)");
  std::smatch m;
  if (!std::regex_match(url, m, form)) return std::nullopt;
  RedisUrl out{m[1], std::stoi(m[2]), m[3].matched ? std::stoi(m[3]) : 0};
  // The pattern lets through up to five digits, such as 99999, so the range is checked here; its
  // digit limits also keep std::stoi from overflowing.
  if (out.port < 1 || out.port > 65535) return std::nullopt;
  return out;
}

namespace {

RedisReply convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = r->integer;
      out.text = std::to_string(r->integer);
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::Text;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
      break;
    // A nil reply, like the types not listed, keeps the default Kind::Nil.
    default:
      break;
  }
  return out;
}

}  // namespace

struct RedisPool::Lease {
  RedisPool& owner;
  redisContext* c = nullptr;
  // Runs on every way out of pipeline(). A null connection means open() failed after its place was
  // counted, so the count goes down just as for a broken one. Either way there is room again for
  // one waiting caller.
  ~Lease() {
    std::lock_guard lock(owner.mutex_);
    if (c && !c->err) {
      owner.idle_.push_back(c);
    } else {
      if (c) redisFree(c);
      --owner.open_;
    }
    owner.returned_.notify_one();
  }
};

RedisPool::RedisPool(RedisUrl url, size_t connections, int timeoutMs)
    : url_(std::move(url)), timeoutMs_(timeoutMs), max_(std::max<size_t>(1, connections)) {}

RedisPool::~RedisPool() {
  // Frees idle connections only, so no command may still be running.
  for (auto* c : idle_) redisFree(c);
}

redisContext* RedisPool::open() {
  // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
  timeval timeout{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
  redisContext* c = redisConnectWithTimeout(url_.host.c_str(), url_.port, timeout);
  if (!c || c->err) {
    if (c) redisFree(c);
    return nullptr;
  }
  redisSetTimeout(c, timeout);
  // A new connection starts in database 0, so only another number needs a SELECT.
  if (url_.db != 0) {
    auto* r = static_cast<redisReply*>(redisCommand(c, "SELECT %d", url_.db));
    bool ok = r && r->type != REDIS_REPLY_ERROR;
    if (r) freeReplyObject(r);
    if (!ok) {
      redisFree(c);
      return nullptr;
    }
  }
  return c;
}

std::optional<RedisReply> RedisPool::command(const std::vector<std::string>& argv) {
  auto replies = pipeline({argv});
  if (!replies || replies->empty()) return std::nullopt;
  return std::move(replies->front());
}

std::optional<std::vector<RedisReply>> RedisPool::pipeline(const std::vector<std::vector<std::string>>& commands) {
  Lease lease{*this};
  {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
    if (!idle_.empty()) {
      lease.c = idle_.back();
      idle_.pop_back();
    } else {
      // The place is claimed under the lock, before connecting, so callers opening at the same
      // time cannot go past max_.
      ++open_;
    }
  }
  if (!lease.c) lease.c = open();
  if (!lease.c) return std::nullopt;
  for (const auto& argv : commands) {
    std::vector<const char*> args;
    std::vector<size_t> lengths;
    for (const auto& a : argv) {
      // Pointers into the caller's strings with explicit lengths, so arguments may contain zero
      // bytes.
      args.push_back(a.data());
      lengths.push_back(a.size());
    }
    if (redisAppendCommandArgv(lease.c, static_cast<int>(args.size()), args.data(), lengths.data()) != REDIS_OK)
      return std::nullopt;
  }
  std::vector<RedisReply> out;
  out.reserve(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(lease.c, &raw) != REDIS_OK || !raw) return std::nullopt;
    auto* r = static_cast<redisReply*>(raw);
    out.push_back(convert(r));
    freeReplyObject(r);
  }
  return out;
}

}  // namespace tarrow::redis
