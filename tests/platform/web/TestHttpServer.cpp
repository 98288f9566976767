/*
 * Runs an httplib server on a background thread: start binds a loopback port, hands listening to
 * the thread and waits until it runs; stop, which the destructor also calls, ends listening and
 * joins the thread.
 */
#include "platform/web/TestHttpServer.h"

#include <chrono>
#include <stdexcept>

namespace tarrow::test {

TestHttpServer::~TestHttpServer() { stop(); }

void TestHttpServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: no loopback port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestHttpServer::stop() {
  // Makes stop a no-op when start never ran or stop already did.
  if (!thread_.joinable()) return;
  server_.stop();
  thread_.join();
}

std::string TestHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace tarrow::test
