#pragma once
// The account backend over HTTP: the script endpoints under the base path, on a background
// listener thread with a pool of request threads. Tests, the local party and the program all
// run it the same way: start() on a host and port (0: the system picks a free one), stop().
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/backend/BackendApi.h"
#include "server/backend/BackendSettings.h"
#include "server/backend/BackendStore.h"
#include "server/backend/ServerLog.h"

namespace httplib {
class Server;
}

namespace tarrow::backend {

class BackendServer {
 public:
  struct Started {
    int port = 0;       ///< the bound port; 0 on failure
    std::string error;  ///< why it did not start
  };

  /// `clock` feeds the lookup limit (seconds on a steady scale); empty: the steady clock.
  BackendServer(std::shared_ptr<BackendStore> store, BackendSettings settings, BackendApi::SteadyClock clock = {},
                bool echoLog = false);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  /// Binds and starts serving; returns once requests are accepted.
  Started start(const std::string& host = "127.0.0.1", int port = 0);
  /// Stops accepting, finishes the requests in flight and joins the threads. Idempotent.
  void stop();

  /// A base path starts with "/" and ends in "/seg/cod/".
  static bool validBasePath(const std::string& path);

  int port() const { return port_; }
  /// "http://HOST:PORT" followed by the base path: what the client's base URL is set to.
  std::string baseUrl() const;
  BackendStore& store() { return *store_; }
  ServerLog& log() { return log_; }

 private:
  void route(const BackendApi::Endpoint& endpoint);

  std::shared_ptr<BackendStore> store_;
  BackendSettings settings_;
  ServerLog log_;
  BackendApi api_;
  std::unique_ptr<httplib::Server> http_;
  std::thread listener_;
  std::string host_;
  int port_ = 0;
};

}  // namespace tarrow::backend
