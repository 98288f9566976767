#include "app/LocalServers.h"

#include "platform/crypto/SecureRandom.h"
#include "platform/engine/Config.h"
#include "server/backend/BackendServer.h"
#include "server/rooms/EnetRoomHost.h"

namespace tarrow::app {

std::string freshTicketSecret() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  // Each digit carries 4 random bits, so the 64 digits make a 256-bit secret.
  for (int i = 0; i < 64; ++i) s += kHex[secureRandomBelow(16)];
  return s;
}

LocalServers::LocalServers() {
  log_.setEcho(true);
  // Both servers sign and check identity tickets with one secret made for this run (unless
  // the settings name one): it never leaves the process.
  secret_ = Config::defaults().get("identity.ticketSecret");
  if (secret_.empty()) secret_ = freshTicketSecret();
}

LocalServers::~LocalServers() { stop(); }

std::string LocalServers::start(const std::filesystem::path& stateFolder) {
  if (std::string error = startBackend(stateFolder); !error.empty()) return error;
  if (std::string error = startRooms(); !error.empty()) {
    stop();
    return error;
  }
  return {};
}

std::string LocalServers::startBackend(const std::filesystem::path& stateFolder, const std::string& database,
                                       size_t threads) {
  Config config = Config::defaults();
  std::string url = database;
  // Only the default store needs the folder: a state folder of var/party gives
  // sqlite:var/party/backend.db, while a given database URL is used as it is.
  if (url.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(stateFolder, ec);
    if (ec) return "cannot make " + stateFolder.string() + ": " + ec.message();
    url = "sqlite:" + (stateFolder / "backend.db").string();
  }
  auto settings = backend::BackendSettings::fromConfig(config);
  settings.ticketSecret = secret_;
  settings.threads = threads;
  auto opened = backend::BackendStore::open(url, settings.threads);
  if (!opened.store) return "local backend: " + opened.error;
  backend_ = std::make_unique<backend::BackendServer>(opened.store, settings);
  // Port 0 asks the system for a free port; started.port holds the result, and zero there means
  // the start failed.
  auto started = backend_->start("127.0.0.1", 0);
  if (!started.port) {
    backend_.reset();
    return "local backend: " + started.error;
  }
  return {};
}

std::string LocalServers::startRooms() {
  Config config = Config::defaults();
  rooms::EnetHostOptions options;
  options.listen = "127.0.0.1:0";
  options.limits = rooms::ServerLimits::fromConfig(config);
  options.limits.ticketSecret = secret_;
  rooms_ = std::make_unique<rooms::EnetRoomHost>(options, log_);
  if (!rooms_->start()) {
    rooms_.reset();
    return "local room server: cannot bind a loopback port";
  }
  rooms_->runInBackground();
  return {};
}

// Runs after a failed start(), on request and from the destructor; the null checks and resets let
// it be called repeatedly. Rooms go down before the backend, the reverse of the start order.
void LocalServers::stop() {
  if (rooms_) rooms_->stop();
  rooms_.reset();
  if (backend_) backend_->stop();
  backend_.reset();
}

std::string LocalServers::backendUrl() const { return backend_ ? backend_->baseUrl() : std::string(); }

backend::BackendStore& LocalServers::accounts() { return backend_->store(); }

rooms::ServerStats LocalServers::roomsStats() const { return rooms_ ? rooms_->stats() : rooms::ServerStats{}; }

std::string LocalServers::roomsAddress() const { return rooms_ ? rooms_->address() : std::string(); }

}  // namespace tarrow::app
