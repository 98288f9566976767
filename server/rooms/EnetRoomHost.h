#pragma once
// The UDP front of a room server core, over ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced for state streams. It runs the core on one thread (its own when
// started in the background, for tests and the local party), on a port the OS chooses
// when asked for port 0.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "server/rooms/RoomServer.h"

struct _ENetHost;
struct _ENetPeer;

namespace tarrow::rooms {

struct EnetHostOptions {
  std::string listen = "127.0.0.1:0";
  ServerLimits limits;
};

class EnetRoomHost {
 public:
  EnetRoomHost(EnetHostOptions options, Log& log);
  ~EnetRoomHost();
  EnetRoomHost(const EnetRoomHost&) = delete;
  EnetRoomHost& operator=(const EnetRoomHost&) = delete;

  /// Binds the address; false (logged) when it cannot.
  bool start();
  uint16_t port() const { return port_; }
  std::string address() const;

  /// Handles what arrived (waiting up to timeoutMs for it), advances the core, sends.
  void serviceOnce(int timeoutMs);
  /// Services on a thread of its own until stop().
  void runInBackground();
  /// Tells every client the server is shutting down, lets that go out, and closes.
  void stop();

  /// A copy safe to read from any thread.
  ServerStats stats() const;

 private:
  int64_t nowMs() const;
  void sendOutbox();
  void publishStats();

  EnetHostOptions options_;
  Log& log_;
  _ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  std::unique_ptr<RoomServer> core_;
  std::unordered_map<ConnectionId, _ENetPeer*> peers_;
  std::chrono::steady_clock::time_point started_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  ServerStats wire_;  ///< the transport's running totals
  int64_t sendsDropped_ = 0;
  int64_t lastPublishMs_ = -1'000'000;
  mutable std::mutex statsMutex_;
  ServerStats stats_;
};

}  // namespace tarrow::rooms
