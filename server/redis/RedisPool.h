#pragma once
// One home for reaching Redis: the "redis://HOST:PORT/N" form and a small pool of synchronous
// hiredis connections (one per caller at a time), shared by the backend's budgets and the
// room service's directory. A command that cannot be carried out (nothing answers, the
// connection broke) gives nullopt; a Redis error comes back as a reply of kind Error. A broken
// connection is dropped and the next command opens a fresh one, so a Redis that comes back is
// used again without anything else to do.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace tarrow::redis {

struct RedisUrl {
  std::string host;
  int port = 6379;
  int db = 0;
};

/// "redis://HOST:PORT" with an optional "/N" database number; nullopt when it is not that form.
std::optional<RedisUrl> parseRedisUrl(const std::string& url);

struct RedisReply {
  enum class Kind { Nil, Integer, Text, Array, Error } kind = Kind::Nil;
  long long integer = 0;
  std::string text;  ///< a string, status or error text; an integer also as its decimal text
  std::vector<RedisReply> elements;
  bool isError() const { return kind == Kind::Error; }
};

class RedisPool {
 public:
  /// Connects lazily: nothing is opened before the first command.
  RedisPool(RedisUrl url, size_t connections = 8, int timeoutMs = 1000);
  ~RedisPool();
  RedisPool(const RedisPool&) = delete;
  RedisPool& operator=(const RedisPool&) = delete;

  /// One command in argv form, on a pooled connection.
  std::optional<RedisReply> command(const std::vector<std::string>& argv);
  /// Several commands sent at once and their replies in order (one round trip); nullopt when
  /// the connection failed on the way.
  std::optional<std::vector<RedisReply>> pipeline(const std::vector<std::vector<std::string>>& commands);

  const RedisUrl& url() const { return url_; }
  std::string where() const { return url_.host + ":" + std::to_string(url_.port); }

 private:
  struct Lease;
  redisContext* open();

  RedisUrl url_;
  int timeoutMs_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<redisContext*> idle_;
  size_t open_ = 0, max_ = 8;
};

}  // namespace tarrow::redis
