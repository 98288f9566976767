#pragma once
// A region on this machine for a local party, every server a process of its own as in a
// deployment: a private `redis-server`, `nodes` room-server nodes (`tarrow-rooms` with
// `--directory`, `--node` and `--public`, sharing that Redis) and two `tarrow-backend`
// processes on one database (by default a SQLite file under the state folder), sharing that
// Redis too. Their logs
// go to <state folder>/servers/; everything stops with this object (or with the process).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ChildProcess.h"

namespace tarrow::backend {
class BackendStore;
}

namespace tarrow::app {

class LocalRegion {
 public:
  static constexpr int kBackends = 2;

  LocalRegion() = default;
  ~LocalRegion();
  LocalRegion(const LocalRegion&) = delete;
  LocalRegion& operator=(const LocalRegion&) = delete;

  /// Starts Redis, the backends (on `database`, "sqlite:…" or "postgresql://…"; empty: the
  /// SQLite file backend.db in the state folder) and `nodes` room-server nodes. Empty on
  /// success, else one line saying why not (nothing is left running then).
  std::string start(const std::filesystem::path& stateFolder, int nodes, const std::string& database = {});
  void stop();

  /// Base URLs of the backend processes and HOST:PORT of the nodes, in start order.
  const std::vector<std::string>& backendUrls() const { return backendUrls_; }
  const std::vector<std::string>& nodeAddresses() const { return nodeAddresses_; }
  /// The backends' database, opened here to read what they settled (after start()).
  backend::BackendStore& accounts();

 private:
  std::string startRedis(const std::filesystem::path& servers);
  std::string writeTicketSecret(const std::filesystem::path& servers);

  ChildProcess redis_;
  std::vector<std::unique_ptr<ChildProcess>> backends_, nodes_;
  std::string redisUrl_, database_;
  std::filesystem::path secretFile_;
  std::vector<std::string> backendUrls_, nodeAddresses_;
  std::shared_ptr<backend::BackendStore> store_;
};

}  // namespace tarrow::app
