#pragma once
// The backend's HTTP/1.1 listener: event-driven (Boost.Beast's parser on Asio), a few network
// threads serving every connection, with hard limits on what one client may make the server
// hold or wait for. A request that breaks a limit or the protocol is answered 4xx and its
// connection closed; it never occupies a worker. Complete requests go to the handler, which
// answers through the `Respond` it is given, from any thread, at most once.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/backend/FormParser.h"
#include "server/backend/ServerLog.h"

namespace tarrow::backend {

struct HttpLimits {
  size_t headerBytes = 8192;             ///< request line and header lines together; more: 431
  size_t headerCount = 64;               ///< header lines; more: 431
  size_t bodyBytes = 64 * 1024;          ///< body bytes as received (chunked too); more: 413
  size_t fieldBytes = 4096;              ///< one form field's name or value; longer: 413
  size_t fieldCount = 64;                ///< form fields of one request; more: 413
  double headerSeconds = 10;             ///< from a request's first byte to its last header line; then 408
  double bodySeconds = 20;               ///< from the headers to the body's last byte; then 408
  double idleSeconds = 30;               ///< a kept-alive connection with no request is closed
  double writeSeconds = 10;              ///< an answer the client does not take in this time is dropped
  size_t drainBytes = 16 << 20;         ///< after an answer that closes: what the client still sends, read and dropped
  size_t connections = 10000;            ///< open connections in all; at the cap one waiting on its client makes room, else 503
  size_t connectionsPerAddress = 256;    ///< open connections from one client address
  size_t networkThreads = 0;             ///< 0: one per core
  double stopSeconds = 10;               ///< how long a stop waits for requests in flight
};

struct HttpRequest {
  enum class Method { Get, Post, Other };
  std::string address;       ///< the peer's IP address
  std::string forwardedFor;  ///< the X-Forwarded-For header, as sent (empty when absent)
  Method method = Method::Other;
  std::string path;          ///< the target before "?"
  FormFields fields;         ///< body form fields, then query parameters (the first of a name wins)
};

struct HttpAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=UTF-8";
  int retryAfterSeconds = 0;  ///< sent as Retry-After when positive
};

/// PEM files of an HTTPS listener.
struct TlsFiles {
  std::string certificate;  ///< the certificate chain, server certificate first
  std::string privateKey;
};

class HttpServer {
 public:
  using Respond = std::function<void(HttpAnswer)>;
  using Handler = std::function<void(HttpRequest&&, Respond)>;

  HttpServer(HttpLimits limits, ServerLog& log, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Binds and starts the network threads; the bound port, or 0 with `error` set. With `tls`
  /// the listener speaks HTTPS (TLS 1.2 or later) with that certificate.
  int start(const std::string& host, int port, std::string& error, const TlsFiles* tls = nullptr);
  /// Stops accepting, closes idle connections, waits (at most stopSeconds) for the answers in
  /// flight, then closes the rest and joins the threads. The handler must still answer what it
  /// was given until this returns. Idempotent.
  void stop();
  /// Connections open right now.
  size_t openConnections() const;
  struct Counters {
    uint64_t refusedPerAddress = 0, refusedTotal = 0;  ///< newcomers turned away, by the cap
    uint64_t evicted = 0;  ///< connections waiting on their client closed to make room at the total cap
  };
  Counters counters() const;

  struct State;  ///< the listener, the network threads and the open connections

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tarrow::backend
