#include "server/backend/BackendServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>

namespace tarrow::backend {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

/// The form fields of a request: multipart parts, URL-encoded body fields and query
/// parameters alike, so each endpoint reads its fields the same way whatever the encoding.
std::optional<std::string> collectFields(const httplib::Request& req, size_t maxFieldBytes, FormFields& out) {
  for (const auto& [name, part] : req.files) {
    if (part.content.size() > maxFieldBytes) return name;
    out.emplace(name, part.content);
  }
  for (const auto& [name, value] : req.params) {
    if (value.size() > maxFieldBytes) return name;
    out.emplace(name, value);
  }
  return std::nullopt;
}

}  // namespace

BackendServer::BackendServer(std::shared_ptr<BackendStore> store, BackendSettings settings,
                             BackendApi::SteadyClock clock, bool echoLog)
    : store_(std::move(store)), settings_(std::move(settings)), log_(echoLog),
      api_(*store_, settings_, log_, clock ? std::move(clock) : BackendApi::SteadyClock(steadySeconds)) {}

BackendServer::~BackendServer() { stop(); }

std::string BackendServer::baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_) + settings_.basePath; }

void BackendServer::route(const BackendApi::Endpoint& endpoint) {
  auto handler = [this, &endpoint](const httplib::Request& req, httplib::Response& res) {
    ApiReply reply;
    ApiRequest request{req.remote_addr, {}, req.get_header_value("X-Forwarded-For")};
    if (auto tooLong = collectFields(req, settings_.maxFieldBytes, request.fields)) {
      reply = {413, "field too long: " + *tooLong};
    } else {
      try {
        reply = (api_.*endpoint.handler)(request);
      } catch (const std::exception& e) {
        log_.error(std::string(endpoint.file) + " failed: " + e.what());
        reply = BackendApi::fault(endpoint.faultAsText);
      }
    }
    res.status = reply.status;
    if (reply.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
    res.set_content(reply.body, reply.contentType.c_str());
  };
  std::string path = settings_.basePath + std::string(endpoint.file);
  if (endpoint.method == BackendApi::Method::Get) http_->Get(path, handler);
  else http_->Post(path, handler);
}

bool BackendServer::validBasePath(const std::string& path) {
  return !path.empty() && path[0] == '/' && endsWith(path, "/seg/cod/");
}

BackendServer::Started BackendServer::start(const std::string& host, int port) {
  if (http_) return {0, "already started"};
  if (!validBasePath(settings_.basePath))
    return {0, "the base path must start with \"/\" and end in \"/seg/cod/\""};
  http_ = std::make_unique<httplib::Server>();
  size_t threads = settings_.threads < 1 ? 1 : settings_.threads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_payload_max_length(settings_.maxBodyBytes);
  http_->set_keep_alive_max_count(1000);
  http_->set_tcp_nodelay(true);  // answers are small: do not hold them back waiting for an ACK
  http_->set_read_timeout(10);
  http_->set_write_timeout(10);
  http_->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    log_.error("request to " + req.path + " failed in the HTTP layer");
    res.status = 500;
    res.set_content("<br />\ninternal error<br />\n", "text/plain; charset=UTF-8");
  });
  for (const auto& endpoint : BackendApi::endpoints()) route(endpoint);

  int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    http_.reset();
    return {0, "cannot listen on " + host + ":" + std::to_string(port)};
  }
  host_ = host;
  port_ = bound;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  listener_ = std::thread([this, finished] {
    http_->listen_after_bind();
    *finished = true;
  });
  while (!http_->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*finished) {
    stop();
    return {0, "the listener stopped at once"};
  }
  log_.info("serving " + baseUrl());
  return {port_, {}};
}

void BackendServer::stop() {
  if (!http_) return;
  http_->stop();
  if (listener_.joinable()) listener_.join();
  http_.reset();
  log_.info("stopped");
}

}  // namespace tarrow::backend
