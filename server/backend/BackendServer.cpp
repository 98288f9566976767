/*
 * Runs the account backend as a process: it binds the HTTP, HTTPS and metrics listeners, routes
 * requests to BackendApi and counts the answers. A request goes from a listener to handle(), which
 * finds its endpoint by full path and queues a job; a worker thread then runs the handler and
 * responds. One index, the position in BackendApi::endpoints(), links the route table, the
 * endpoint table and the metrics. start() builds routes and workers before any listener opens, and
 * stop() takes the listeners down before the workers.
 */
#include "server/backend/BackendServer.h"

#include <chrono>
#include <thread>

namespace tarrow::backend {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The size is compared first because the subtraction would wrap for a string shorter than the
// tail.
bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Keeps the order of endpoints(), so that an index from the route table names the same endpoint in
// the metrics.
std::vector<std::string_view> endpointFiles() {
  std::vector<std::string_view> files;
  for (const auto& e : BackendApi::endpoints()) files.push_back(e.file);
  return files;
}

HttpAnswer toAnswer(ApiReply reply) {
  return {reply.status, std::move(reply.body), std::move(reply.contentType), reply.retryAfterSeconds};
}

}  // namespace

// An empty clock falls back to the steady clock in seconds.
BackendServer::BackendServer(std::shared_ptr<BackendStore> store, BackendSettings settings,
                             BackendApi::SteadyClock clock, bool echoLog)
    : store_(std::move(store)), settings_(std::move(settings)), log_(echoLog),
      api_(*store_, settings_, log_, clock ? std::move(clock) : BackendApi::SteadyClock(steadySeconds)),
      metrics_(endpointFiles()) {
  // Makes the metrics render the same commit statistics object that the database options carry, in
  // place of their own default one.
  if (settings_.databaseOptions.commitStats) metrics_.commits = settings_.databaseOptions.commitStats;
  store_->keepLedgerFor(settings_.ledgerKeepSeconds);
}

BackendServer::~BackendServer() { stop(); }

std::string BackendServer::baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_) + settings_.basePath; }

// Splits at the last colon, so "[::1]:8080" gives "[::1]" and 8080. An empty host is refused,
// while port 0 is accepted. `host` and `port` may already be overwritten when this returns false.
bool BackendServer::splitListen(const std::string& listen, std::string& host, int& port) {
  auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = listen.substr(0, colon);
  try {
    size_t used = 0;
    port = std::stoi(listen.substr(colon + 1), &used);
    // std::stoi stops at the first non-digit, so for "80x" it uses 2 of 3 characters and the text
    // is refused.
    return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
  } catch (const std::exception&) {
    // std::stoi throws on an empty, non-numeric or overflowing port.
    return false;
  }
}

// The closing slash matters because start() appends the endpoint's file name directly to this
// path.
bool BackendServer::validBasePath(const std::string& path) {
  return !path.empty() && path[0] == '/' && endsWith(path, "/seg/cod/");
}

// Turns a standard exception from a handler into a logged error and a fault reply, so the request
// still gets an answer and the exception does not leave the job.
ApiReply BackendServer::run(const BackendApi::Endpoint& endpoint, const ApiRequest& request) {
  try {
    return (api_.*endpoint.handler)(request);
  } catch (const std::exception& e) {
    log_.error(std::string(endpoint.file) + " failed: " + e.what());
    return BackendApi::fault(endpoint.faultAsText);
  }
}

void BackendServer::handle(HttpRequest&& request, HttpServer::Respond respond) {
  auto started = std::chrono::steady_clock::now();
  auto found = routes_.find(request.path);
  size_t index = found == routes_.end() ? metrics_.otherEndpoint() : found->second;
  // Every answer is counted by endpoint and status, with the time it took.
  auto answer = [this, index, started, respond = std::move(respond)](HttpAnswer a) {
    metrics_.request(index, a.status, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    respond(std::move(a));
  };
  const auto& endpoints = BackendApi::endpoints();
  // The route check must come first: an unknown path has index 15, one past the end of the
  // endpoint table. A known path with the wrong method also gets 404, but is counted under its own
  // endpoint.
  bool methodMatches = found != routes_.end() &&
                       (endpoints[index].method == BackendApi::Method::Get ? request.method == HttpRequest::Method::Get
                                                                           : request.method == HttpRequest::Method::Post);
  if (!methodMatches) return answer({404, "not found\n"});
  const BackendApi::Endpoint& endpoint = endpoints[index];
  ApiRequest api{std::move(request.address), std::move(request.fields), std::move(request.forwardedFor)};
  // The job holds its own copy of `answer`, which leaves the original usable below if the queue
  // refuses the job. The endpoint reference stays valid because the table is static.
  auto job = [this, &endpoint, answer, api = std::move(api)] { answer(toAnswer(run(endpoint, api))); };
  if (!workers_->tryPush(std::move(job))) {
    ++metrics_.queueFull;
    answer({503, "busy, try again\n", "text/plain; charset=UTF-8", 1});
  }
}

std::string BackendServer::metricsText() {
  BackendMetrics::Gauges g;
  if (http_) {
    g.openConnections = http_->openConnections();
    auto c = http_->counters();
    g.refusedPerAddress = c.refusedPerAddress;
    g.refusedTotal = c.refusedTotal;
    g.evicted = c.evicted;
  }
  if (workers_) g.queueDepth = workers_->depth();
  g.mailsQueued = api_.mail().queued;
  g.mailsSent = api_.mail().sent;
  g.mailsFailed = api_.mail().failed;
  // A failed read leaves ledgerRows at 0, and the other figures are still reported.
  try {
    g.ledgerRows = store_->ledgerRowsWritten();
  } catch (const StoreError& e) {
    log_.warning(std::string("metrics: ledger rows not read: ") + e.what());
  }
  return metrics_.render(g);
}

bool BackendServer::startMetrics(std::string& error) {
  std::string host;
  int port = 0;
  if (!splitListen(settings_.metricsListen, host, port)) {
    error = "metrics wants HOST:PORT, got " + settings_.metricsListen;
    return false;
  }
  HttpLimits limits = settings_.http;
  limits.networkThreads = 1;
  // Scrapes are answered inside this listener's own callback, not through the worker queue, so
  // they do not wait behind queued requests and are not counted as endpoint requests.
  metricsHttp_ = std::make_unique<HttpServer>(limits, log_, [this](HttpRequest&& request, HttpServer::Respond respond) {
    if (request.path != "/metrics" || request.method != HttpRequest::Method::Get) return respond({404, "not found\n"});
    respond({200, metricsText(), "text/plain; version=0.0.4; charset=utf-8"});
  });
  metricsPort_ = metricsHttp_->start(host, port, error);
  if (metricsPort_ <= 0) return false;
  log_.info("metrics on http://" + host + ":" + std::to_string(metricsPort_) + "/metrics");
  return true;
}

BackendServer::Started BackendServer::start(const std::string& host, int port) {
  // stop() clears http_, so a stopped server can be started again.
  if (http_) return {0, "already started"};
  if (!validBasePath(settings_.basePath))
    return {0, "the base path must start with \"/\" and end in \"/seg/cod/\""};
  routes_.clear();
  const auto& endpoints = BackendApi::endpoints();
  for (size_t i = 0; i < endpoints.size(); ++i) routes_.emplace(settings_.basePath + std::string(endpoints[i].file), i);
  // An existing connection is kept, so a restart reuses it.
  if (!settings_.redisUrl.empty() && !shared_) {
    std::string error;
    shared_ = SharedBudgets::connect(settings_.redisUrl, log_, error);
    if (!shared_) return {0, error};
    api_.share(shared_.get());
    log_.info("budgets and the ranking's freshness shared through " + settings_.redisUrl);
  }
  // Must exist before a listener opens, since handle() pushes to it without a null check.
  workers_ = std::make_unique<WorkQueue>(settings_.workerThreads(), settings_.queueDepth);
  auto handler = [this](HttpRequest&& request, HttpServer::Respond respond) {
    handle(std::move(request), std::move(respond));
  };
  std::string error;
  http_ = std::make_unique<HttpServer>(settings_.http, log_, handler);
  int bound = http_->start(host, port, error);
  if (bound > 0 && !settings_.httpsListen.empty()) {
    std::string tlsHost;
    int tlsPort = 0;
    https_ = std::make_unique<HttpServer>(settings_.http, log_, handler);
    if (!splitListen(settings_.httpsListen, tlsHost, tlsPort)) error = "https.listen wants HOST:PORT";
    else if ((httpsPort_ = https_->start(tlsHost, tlsPort, error, &settings_.https)) > 0)
      log_.info("serving HTTPS on " + tlsHost + ":" + std::to_string(httpsPort_));
    if (httpsPort_ <= 0) bound = 0;
  }
  if (bound > 0 && !settings_.metricsListen.empty() && !startMetrics(error)) bound = 0;
  // A failure of any configured listener undoes the whole start. Clearing http_ lets start() be
  // called again.
  if (bound <= 0) {
    metricsHttp_.reset();
    metricsPort_ = 0;
    https_.reset();
    http_.reset();
    workers_.reset();
    httpsPort_ = 0;
    return {0, error};
  }
  // Stores the port actually bound, which baseUrl() needs when port 0 was asked for.
  host_ = host;
  port_ = bound;
  log_.info("serving " + baseUrl());
  return {port_, {}};
}

void BackendServer::stop() {
  if (!http_) return;
  // No new requests; those in flight are answered or time out. Both listeners drain at once.
  std::thread tls([this] {
    if (https_) https_->stop();
  });
  http_->stop();
  tls.join();
  // The metrics listener must stop before http_ and workers_ are cleared, because metricsText()
  // reads both.
  if (metricsHttp_) metricsHttp_->stop();
  workers_->stop();  // what was queued still runs: its answers go nowhere now
  metricsHttp_.reset();
  https_.reset();
  http_.reset();
  workers_.reset();
  log_.info("stopped");
}

}  // namespace tarrow::backend
