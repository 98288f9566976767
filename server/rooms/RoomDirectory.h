#pragma once
// The region's directory in Redis: several tarrow-rooms nodes serve one region as if they
// were one server. Each node registers itself under a key that expires unless its heartbeat
// renews it, and keeps there its rooms (name, open, visible, players, size, the lobby-listed
// properties) and its connected users (user ID → room). A room name is claimed region-wide in
// one atomic script, so of two creators only one gets it; a join of a room held elsewhere
// reserves a seat there (it lapses after a few seconds) and the client is sent to that node.
//
// All Redis work runs on the directory's own thread: the core queues writes and questions and
// reads answers without ever waiting. What this node holds is mirrored here as well, so when
// Redis comes back (or was restarted empty) the node clears what it left there and registers
// again exactly what it holds now. A node whose heartbeat lapsed is swept by the others.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/engine/Log.h"
#include "server/redis/RedisPool.h"
#include "server/rooms/Region.h"
#include "server/rooms/ServerStats.h"

namespace tarrow::rooms {

struct DirectoryOptions {
  std::string url;         ///< redis://HOST:PORT/N
  std::string region = "sa";  ///< nodes of one region share its keys; other regions may share the Redis
  std::string node;        ///< this node's name, unique in the region
  std::string publicAddress;  ///< HOST:PORT clients are sent to
  int heartbeatMs = 1000;  ///< how often the node renews its registration
  int nodeTtlMs = 3000;    ///< how long a registration lasts without a heartbeat
  int seatTtlMs = 10000;   ///< how long a reserved seat waits for its player
  int viewRefreshMs = 200; ///< how often the lobby listings and counts are read
  int redisTimeoutMs = 500;
};

class RoomDirectory final : public Region {
 public:
  /// nullptr and `error` set when the options are unusable (the URL's form, an empty name).
  /// Redis need not answer yet: the node registers once it does.
  static std::unique_ptr<RoomDirectory> create(DirectoryOptions options, Log& log, std::string& error);
  ~RoomDirectory() override;

  /// Starts the directory's thread; `wake` is called (from it) whenever answers wait.
  void start(std::function<void()> wake);
  /// Removes this node's entries from Redis at once and stops.
  void stop();

  const std::string& nodeName() const override { return options_.node; }
  void putRoom(const RegionRoom& room) override;
  void dropRoom(const std::string& name) override;
  void putUser(const std::string& userId, const std::string& room) override;
  void dropUser(const std::string& userId) override;
  void setCounts(int32_t players, int32_t rooms) override;
  void ask(RegionAsk ask) override;
  std::vector<RegionAnswer> takeAnswers() override;
  RegionView view() const override;
  uint64_t viewRevision() const override { return revision_.load(); }

  DirectoryStats stats() const;
  bool up() const { return up_.load(); }
  /// Blocks until the node is registered (or the time-out passes); for tests and start-up.
  bool waitUntilUp(std::chrono::milliseconds timeout);

 private:
  RoomDirectory(DirectoryOptions options, redis::RedisUrl url, Log& log);

  struct PutRoom { RegionRoom room; };
  struct DropRoom { std::string name; };
  struct PutUser { std::string userId, room; };
  struct DropUser { std::string userId; };
  using Write = std::variant<PutRoom, DropRoom, PutUser, DropUser>;

  void run();
  /// Registers (again) from nothing: clears what this node left in Redis, then writes all it holds.
  bool registerAll();
  /// Renews the registration and reads the other nodes' counts, sweeping the lapsed ones.
  bool heartbeat(bool registering = false);
  bool refreshView();
  bool carryOut(const std::vector<Write>& writes);
  RegionAnswer answer(const RegionAsk& ask);
  /// One round trip to Redis, counted and timed for the operator view.
  std::optional<redis::RedisReply> call(const std::vector<std::string>& argv);
  std::optional<std::vector<redis::RedisReply>> callAll(const std::vector<std::vector<std::string>>& commands);
  /// The EVAL of a script that writes the room's entry (a claim or an update).
  std::vector<std::string> roomCommand(const char* script, const RegionRoom& room) const;
  void markDown(const char* what);

  DirectoryOptions options_;
  Log& log_;
  redis::RedisPool redis_;
  std::string prefix_;

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::deque<Write> writes_;      ///< guarded by mutex_
  std::deque<RegionAsk> asks_;    ///< guarded by mutex_
  std::vector<RegionAnswer> answers_;  ///< guarded by mutex_
  RegionView view_;                    ///< guarded by mutex_
  int32_t players_ = 0, rooms_ = 0;    ///< guarded by mutex_
  bool stopping_ = false;              ///< guarded by mutex_
  std::function<void()> wake_;
  std::thread thread_;
  std::atomic<bool> up_{false};
  std::atomic<uint64_t> revision_{0};

  // The directory thread's own.
  std::map<std::string, RegionRoom> heldRooms_;
  std::map<std::string, std::string> heldUsers_;
  std::string listingRevision_;
  bool nameClashLogged_ = false;
  std::chrono::steady_clock::time_point nextHeartbeat_, nextView_, nextRetry_;

  mutable std::mutex statsMutex_;
  DirectoryStats stats_;
};

}  // namespace tarrow::rooms
