#pragma once
// The account backend and the room server of a local party, inside the client's own process
// on free loopback ports: the backend stores in SQLite under the state folder (so a second
// run logs the same accounts in), the room server runs on a thread of its own.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "server/rooms/ServerStats.h"

namespace tarrow::backend {
class BackendServer;
class BackendStore;
}
namespace tarrow::rooms {
class EnetRoomHost;
}

namespace tarrow::app {

/// A fresh identity ticket secret (64 hex digits from the secure generator) for servers that
/// live only as long as this run.
std::string freshTicketSecret();

class LocalServers {
 public:
  LocalServers();
  ~LocalServers();
  LocalServers(const LocalServers&) = delete;
  LocalServers& operator=(const LocalServers&) = delete;

  /// Starts both; empty on success, else why not (nothing is left running then).
  std::string start(const std::filesystem::path& stateFolder);
  /// The backend alone, on `database` ("sqlite:…" or "postgresql://…"; empty: the SQLite file
  /// backend.db in the state folder), with `threads` request threads (a kept-alive connection
  /// holds one). Empty on success, else why not.
  std::string startBackend(const std::filesystem::path& stateFolder, const std::string& database = {},
                           size_t threads = 4);
  /// The ENet room server alone. Empty on success, else why not.
  std::string startRooms();
  void stop();


  std::string backendUrl() const;   ///< base URL the client's "backend.url" is set to
  std::string roomsAddress() const;  ///< HOST:PORT of the region's room server
  /// The local backend's accounts (what a party reports at its end); only after startBackend().
  backend::BackendStore& accounts();
  /// The identity ticket secret both servers share (a room server core elsewhere in the
  /// process checks the backend's tickets with it).
  const std::string& ticketSecret() const { return secret_; }
  /// The room server's counters (empty before start()).
  rooms::ServerStats roomsStats() const;

 private:
  Log log_{"local-rooms"};
  std::string secret_;
  std::unique_ptr<backend::BackendServer> backend_;
  std::unique_ptr<rooms::EnetRoomHost> rooms_;
};

}  // namespace tarrow::app
