/*
 * Runs a small server region on loopback: Redis, several backends and a number of room-server
 * nodes, each a ChildProcess with its log under the state folder. start() brings them up in order
 * of dependence, as the backends and nodes are given the Redis URL and the path of the shared
 * ticket secret. A failure on the way goes through stop(), which takes down whatever already runs.
 * The lists of addresses are appended to, so a second start() needs a stop() first.
 */
#include "app/LocalRegion.h"

#include <fmt/format.h>

#include <fstream>

#include "app/LocalServers.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {

namespace fs = std::filesystem;

LocalRegion::~LocalRegion() { stop(); }

std::string LocalRegion::startRedis(const fs::path& servers) {
  int port = freeLoopbackPort(false);
  if (port == 0) return "no free loopback port for Redis";
  fs::create_directories(servers / "redis");
  // Nothing saved: the directory and the budgets live as long as the party.
  std::string error = redis_.start(programOnPath("redis-server"),
                                   {"--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                                    "no", "--dir", (servers / "redis").string(), "--logfile", ""},
                                   servers / "redis.log", "Ready to accept connections");
  if (!error.empty()) return "redis-server: " + error;
  redisUrl_ = fmt::format("redis://127.0.0.1:{}/0", port);
  return {};
}

std::string LocalRegion::writeTicketSecret(const fs::path& servers) {
  // The backends sign identity tickets and the nodes check them with one secret made for this
  // run; it is in a file only while the region runs, readable by this user alone.
  secretFile_ = servers / "ticket.secret";
  std::ofstream out(secretFile_, std::ios::trunc);
  out << freshTicketSecret() << "\n";
  // Closed before the result is checked, so a write that fails only on flushing is noticed too.
  out.close();
  fs::permissions(secretFile_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  return out ? std::string() : "cannot write " + secretFile_.string();
}

std::string LocalRegion::start(const fs::path& stateFolder, int nodes, const std::string& database) {
  // Checked before any folder or process is made.
  if (programOnPath("redis-server").empty()) return "a region needs Redis: install the Debian package redis-server";
  const fs::path servers = stateFolder / "servers";
  std::error_code ec;
  fs::create_directories(servers, ec);
  if (ec) return "cannot make " + servers.string() + ": " + ec.message();
  // Takes its text by value, so the message outlives the cleanup.
  auto fail = [this](std::string why) {
    stop();
    return why;
  };
  if (std::string error = startRedis(servers); !error.empty()) return fail(error);
  if (std::string error = writeTicketSecret(servers); !error.empty()) return fail(error);
  database_ = database.empty() ? "sqlite:" + (stateFolder / "backend.db").string() : database;
  for (int i = 0; i < kBackends; ++i) {
    auto backend = std::make_unique<ChildProcess>();
    // Port 0 lets each backend pick its own; the rest of its "serving " line is then the URL kept
    // for the devices.
    std::string error = backend->start(siblingProgram("tarrow-backend"),
                                       {"--listen", "127.0.0.1:0", "--db", database_, "--redis", redisUrl_,
                                        "--ticket-secret-file", secretFile_.string()},
                                       servers / fmt::format("backend{}.log", i + 1), "serving ");
    if (!error.empty()) return fail(fmt::format("backend {}: {}", i + 1, error));
    backendUrls_.push_back(backend->announced());
    // Stored only once ready; a backend that failed to start has already been ended by its own
    // start().
    backends_.push_back(std::move(backend));
  }
  for (int i = 0; i < nodes; ++i) {
    // A node is told its public address on the command line, so unlike a backend it needs the port
    // chosen beforehand.
    int port = freeLoopbackPort(true);
    if (port == 0) return fail("no free loopback port for a room-server node");
    std::string address = fmt::format("127.0.0.1:{}", port), name = fmt::format("node{}", i + 1);
    auto node = std::make_unique<ChildProcess>();
    std::string error = node->start(siblingProgram("tarrow-rooms"),
                                    {"--listen", address, "--public", address, "--node", name, "--directory", redisUrl_,
                                     "--metrics", "", "--threads", "1", "--ticket-secret-file", secretFile_.string()},
                                    servers / (name + ".log"), "room server listening on ");
    if (!error.empty()) return fail(fmt::format("room-server {}: {}", name, error));
    nodeAddresses_.push_back(address);
    nodes_.push_back(std::move(node));
  }
  // Opened last, on the same database the backends were given, so that accounts() works on their
  // data.
  auto opened = backend::BackendStore::open(database_, 2);
  if (!opened.store) return fail("the backends' database: " + opened.error);
  store_ = opened.store;
  return {};
}

// Goes in reverse order of the start, with Redis last because the other servers use it. Repeated
// calls do no harm: the lists are empty by then and the secret's path is cleared.
void LocalRegion::stop() {
  store_.reset();
  for (auto& node : nodes_) node->stop();
  nodes_.clear();
  for (auto& backend : backends_) backend->stop();
  backends_.clear();
  redis_.stop();
  backendUrls_.clear();
  nodeAddresses_.clear();
  if (!secretFile_.empty()) {
    std::error_code ignored;
    fs::remove(secretFile_, ignored);
    secretFile_.clear();
  }
}

// Valid only between a successful start() and the next stop(); outside that the pointer is null.
backend::BackendStore& LocalRegion::accounts() { return *store_; }

}  // namespace tarrow::app
