#pragma once
// The operator view of a room server: its counters in the Prometheus text format on a
// local HTTP port (GET /metrics).
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/rooms/ServerStats.h"

namespace httplib {
class Server;
}

namespace tarrow::rooms {

class MetricsEndpoint {
 public:
  explicit MetricsEndpoint(std::function<ServerStats()> source, std::string region);
  ~MetricsEndpoint();

  /// Listens on "host:port" (port 0: the OS chooses); false when it cannot.
  bool start(const std::string& address);
  void stop();
  int port() const { return port_; }

  static std::string render(const ServerStats& stats, const std::string& region);

 private:
  std::function<ServerStats()> source_;
  std::string region_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace tarrow::rooms
