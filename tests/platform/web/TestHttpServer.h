#pragma once
// A real HTTP server on a loopback port chosen by the OS, for web client tests.
// Register routes on routes() before start().
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace tarrow::test {

class TestHttpServer {
 public:
  TestHttpServer() = default;
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  httplib::Server& routes() { return server_; }
  /// Binds 127.0.0.1 on a free port and serves from a thread; returns once it accepts.
  void start();
  void stop();
  int port() const { return port_; }
  std::string url(std::string_view path) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace tarrow::test
