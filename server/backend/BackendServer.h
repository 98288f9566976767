#pragma once
// The account backend over HTTP: the script endpoints under the base path. The network threads
// read and check requests; a bounded pool of request threads runs the endpoints (and so the
// database work), and a full queue is answered 503 with Retry-After. Tests, the local party and the program all
// run it the same way: start() on a host and port (0: the system picks a free one), stop().
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/backend/BackendApi.h"
#include "server/backend/BackendMetrics.h"
#include "server/backend/BackendSettings.h"
#include "server/backend/BackendStore.h"
#include "server/backend/HttpServer.h"
#include "server/backend/ServerLog.h"
#include "server/backend/WorkQueue.h"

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

  /// Binds and starts serving (and the HTTPS listener when `httpsListen` is set); returns once
  /// requests are accepted.
  Started start(const std::string& host = "127.0.0.1", int port = 0);
  /// Stops accepting, finishes the requests in flight (waiting at most http.stopSeconds) and
  /// joins the threads. Idempotent.
  void stop();

  /// A base path starts with "/" and ends in "/seg/cod/".
  static bool validBasePath(const std::string& path);

  /// "HOST:PORT" split in two; false when it is not of that form.
  static bool splitListen(const std::string& listen, std::string& host, int& port);

  int port() const { return port_; }
  /// The metrics listener's bound port; 0 without one.
  int metricsPort() const { return metricsPort_; }
  /// GET /metrics as it reads now.
  std::string metricsText();
  /// The HTTPS listener's bound port; 0 without one.
  int httpsPort() const { return httpsPort_; }
  /// "http://HOST:PORT" followed by the base path: what the client's base URL is set to.
  std::string baseUrl() const;
  BackendStore& store() { return *store_; }
  ServerLog& log() { return log_; }

 private:
  void handle(HttpRequest&& request, HttpServer::Respond respond);
  ApiReply run(const BackendApi::Endpoint& endpoint, const ApiRequest& request);
  bool startMetrics(std::string& error);

  std::shared_ptr<BackendStore> store_;
  BackendSettings settings_;
  ServerLog log_;
  BackendApi api_;
  std::map<std::string, size_t, std::less<>> routes_;  ///< index into BackendApi::endpoints(), by full path
  std::unique_ptr<WorkQueue> workers_;
  std::unique_ptr<HttpServer> http_, https_, metricsHttp_;
  BackendMetrics metrics_;
  std::unique_ptr<SharedBudgets> shared_;
  std::string host_;
  int port_ = 0, httpsPort_ = 0, metricsPort_ = 0;
};

}  // namespace tarrow::backend
