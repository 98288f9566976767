/*
 * Counts answered requests, commit times and batch sizes in relaxed atomics and prints them, with
 * the gauges the caller passes in, as Prometheus text. An answered request lands in one endpoint's
 * status slot and latency histogram, while connection, mail and ledger figures arrive ready-made
 * at render time. Ticket, upload and limit totals have no counters of their own: they are summed
 * from the status slots by endpoint name. The endpoint list is fixed at construction, which lets
 * threads count without a lock.
 */
#include "server/backend/BackendMetrics.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tarrow::backend {

namespace {

// Request latency in seconds: a read answers in well under a millisecond, a durable write
// waits for its group commit, a slow one for a contended database.
const std::vector<double> kLatencyBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};
const std::vector<double> kBatchBounds = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// Written once per metric name, ahead of its samples; samples that differ just in their labels
// share one header.
void header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out += fmt::format("# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

// For a metric with one unlabelled sample. The value is taken by copy, so an atomic has to be read
// with load() first.
template <class V>
void single(std::string& out, std::string_view name, std::string_view type, std::string_view help, V value) {
  header(out, name, type, help);
  out += fmt::format("{} {}\n", name, value);
}

}  // namespace

// The bucket count is read from the member because the parameter is already moved from, which
// relies on bounds_ being declared before buckets_.
Histogram::Histogram(std::vector<double> bounds) : bounds_(std::move(bounds)), buckets_(bounds_.size() + 1) {}

// Bounds must ascend for the scan to stop at the right one. A value equal to a bound stays in its
// bucket: with the latency bounds, 0.003 and 0.005 both go to index 3, and 7 goes to the last
// slot, +Inf.
void Histogram::observe(double value) {
  size_t i = 0;
  while (i < bounds_.size() && value > bounds_[i]) ++i;
  buckets_[i].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  // Rounded to whole millionths: 0.0034567 adds 3457, and render() divides by 1e6 again.
  sumMicros_.fetch_add(std::llround(value * 1e6), std::memory_order_relaxed);
}

// Buckets are stored apart and summed here, because the format wants each "le" to include the
// smaller ones: stored 2, 1, 0 prints as 2, 3, 3. `labels` comes without braces or a trailing
// comma; both are added here.
void Histogram::render(std::string& out, std::string_view name, std::string_view labels) const {
  std::string sep = labels.empty() ? "" : ",";
  uint64_t cumulative = 0;
  for (size_t i = 0; i <= bounds_.size(); ++i) {
    cumulative += buckets_[i].load(std::memory_order_relaxed);
    std::string le = i < bounds_.size() ? fmt::format("{}", bounds_[i]) : "+Inf";
    out += fmt::format("{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, sep, le, cumulative);
  }
  std::string braces = labels.empty() ? "" : fmt::format("{{{}}}", labels);
  out += fmt::format("{}_sum{} {}\n", name, braces, static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6);
  out += fmt::format("{}_count{} {}\n", name, braces, count_.load(std::memory_order_relaxed));
}

CommitStats::CommitStats() : seconds(kLatencyBounds), writes(kBatchBounds) {}

void CommitStats::observe(double s, size_t n) {
  seconds.observe(s);
  writes.observe(static_cast<double>(n));
}

BackendMetrics::Endpoint::Endpoint(std::string n) : name(std::move(n)), latency(kLatencyBounds) {}

// The order given is the index request() expects. "other" has to stay last, since otherEndpoint()
// and the clamp in request() point there. Entries are held by pointer because their atomics cannot
// be moved when the vector grows.
BackendMetrics::BackendMetrics(const std::vector<std::string_view>& endpoints) {
  for (auto e : endpoints) endpoints_.push_back(std::make_unique<Endpoint>(std::string(e)));
  endpoints_.push_back(std::make_unique<Endpoint>("other"));
}

// An index past the end is counted under "other". A status missing from kStatuses ends the scan at
// 14, the extra slot of byStatus.
void BackendMetrics::request(size_t endpoint, int status, double seconds) {
  Endpoint& e = *endpoints_[std::min(endpoint, endpoints_.size() - 1)];
  size_t s = 0;
  while (s < kStatuses.size() && kStatuses[s] != status) ++s;
  e.byStatus[s].fetch_add(1, std::memory_order_relaxed);
  e.latency.observe(seconds);
}

uint64_t BackendMetrics::answers(std::string_view endpoint, std::initializer_list<int> statuses, bool outside) const {
  uint64_t n = 0;
  for (const auto& e : endpoints_) {
    if (e->name != endpoint) continue;
    // The slot past kStatuses holds the unlisted statuses, which never match the set: they are
    // skipped for a plain query and counted when `outside` is true.
    for (size_t s = 0; s <= kStatuses.size(); ++s) {
      bool in = s < kStatuses.size() && std::find(statuses.begin(), statuses.end(), kStatuses[s]) != statuses.end();
      if (in != outside) n += e->byStatus[s].load(std::memory_order_relaxed);
    }
  }
  return n;
}

std::string BackendMetrics::render(const Gauges& g) const {
  std::string out;
  header(out, "tarrow_backend_requests_total", "counter", "Answered requests by endpoint and status.");
  // Status slots still at zero print no line, so a series first appears with its first answer.
  for (const auto& e : endpoints_)
    for (size_t s = 0; s <= kStatuses.size(); ++s)
      if (uint64_t n = e->byStatus[s].load(std::memory_order_relaxed))
        out += fmt::format("tarrow_backend_requests_total{{endpoint=\"{}\",status=\"{}\"}} {}\n", e->name,
                           s < kStatuses.size() ? std::to_string(kStatuses[s]) : "other", n);
  header(out, "tarrow_backend_request_seconds", "histogram", "Time from a complete request to its answer, by endpoint.");
  for (const auto& e : endpoints_) e->latency.render(out, "tarrow_backend_request_seconds", "endpoint=\"" + e->name + "\"");
  single(out, "tarrow_backend_open_connections", "gauge", "Open HTTP connections.", g.openConnections);
  header(out, "tarrow_backend_connections_refused_total", "counter", "Connections turned away, by the cap that said no.");
  out += fmt::format("tarrow_backend_connections_refused_total{{cap=\"per_address\"}} {}\n", g.refusedPerAddress);
  out += fmt::format("tarrow_backend_connections_refused_total{{cap=\"total\"}} {}\n", g.refusedTotal);
  single(out, "tarrow_backend_connections_evicted_total", "counter",
         "Connections waiting on their client (unfinished header, idle keep-alive) closed to make room at the cap.", g.evicted);
  single(out, "tarrow_backend_queue_depth", "gauge", "Requests waiting for a request thread.", g.queueDepth);
  single(out, "tarrow_backend_queue_full_total", "counter", "Requests answered 503 because the queue was full.",
         queueFull.load());
  header(out, "tarrow_backend_commit_seconds", "histogram", "Time for a database commit to reach the disk.");
  commits->seconds.render(out, "tarrow_backend_commit_seconds", "");
  header(out, "tarrow_backend_commit_writes", "histogram", "Write transactions carried by one database commit (group commit).");
  commits->writes.render(out, "tarrow_backend_commit_writes", "");
  header(out, "tarrow_backend_limit_refusals_total", "counter", "Requests answered 429, by the limit.");
  out += fmt::format("tarrow_backend_limit_refusals_total{{limit=\"recovery\"}} {}\n", answers("sendEmail.php", {429}));
  uint64_t all429 = 0;
  for (const auto& e : endpoints_) all429 += answers(e->name, {429});
  out += fmt::format("tarrow_backend_limit_refusals_total{{limit=\"lookup\"}} {}\n", all429 - answers("sendEmail.php", {429}));
  header(out, "tarrow_backend_mails_total", "counter", "Recovery mails, by what became of them.");
  out += fmt::format("tarrow_backend_mails_total{{state=\"queued\"}} {}\n", g.mailsQueued);
  out += fmt::format("tarrow_backend_mails_total{{state=\"sent\"}} {}\n", g.mailsSent);
  out += fmt::format("tarrow_backend_mails_total{{state=\"failed\"}} {}\n", g.mailsFailed);
  header(out, "tarrow_backend_tickets_total", "counter", "Identity tickets asked for, by the answer.");
  out += fmt::format("tarrow_backend_tickets_total{{result=\"issued\"}} {}\n", answers("ticket.php", {200}));
  // Any answer but 200 counts as refused here, including a 503 given because the queue was full.
  out += fmt::format("tarrow_backend_tickets_total{{result=\"refused\"}} {}\n", answers("ticket.php", {200}, true));
  header(out, "tarrow_backend_uploads_total", "counter", "Profile uploads, by the answer.");
  out += fmt::format("tarrow_backend_uploads_total{{result=\"stored\"}} {}\n", answers("updateUser.php", {200}));
  // Limit refusals, internal faults and a busy server are excluded, so this counts answers such as
  // 400, 403 or 409, plus unlisted statuses.
  out += fmt::format("tarrow_backend_uploads_total{{result=\"refused\"}} {}\n",
                     answers("updateUser.php", {200, 429, 500, 503}, true));
  single(out, "tarrow_backend_ledger_rows", "gauge", "Ledger rows written since the database began (highest row id).",
         g.ledgerRows);
  return out;
}

}  // namespace tarrow::backend
