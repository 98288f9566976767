#pragma once
// The operator's view of one backend process: what its requests, connections, queue, database,
// limits, mail and tickets have done, counted lock-free from every thread and read as the
// Prometheus text format (GET /metrics on the --metrics listener). Names and meanings are listed
// in server/backend/README.md.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarrow::backend {

/// Counts into fixed buckets: observations at or below each bound, plus their sum and count.
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  Histogram(const Histogram&) = delete;
  void observe(double value);
  /// "name_bucket{labels,le=…}", "name_sum{labels}", "name_count{labels}" lines.
  void render(std::string& out, std::string_view name, std::string_view labels) const;

 private:
  std::vector<double> bounds_;
  std::vector<std::atomic<uint64_t>> buckets_;  // one per bound, then +Inf
  std::atomic<uint64_t> count_{0};
  std::atomic<int64_t> sumMicros_{0};           // the sum in millionths, so it stays an integer
};

/// Database commits of one process: how long each took to reach the disk and how many writes it
/// carried (a SQLite group commit carries several; a PostgreSQL commit one).
struct CommitStats {
  CommitStats();
  void observe(double seconds, size_t writes);
  Histogram seconds;
  Histogram writes;
};

class BackendMetrics {
 public:
  /// The statuses counted one by one; any other is counted as "other".
  static constexpr std::array<int, 14> kStatuses = {200, 400, 401, 403, 404, 408, 409, 413, 415, 429, 431, 500, 503, 505};

  /// `endpoints`: the files below the base path; a request for any other path counts as "other".
  explicit BackendMetrics(const std::vector<std::string_view>& endpoints);
  BackendMetrics(const BackendMetrics&) = delete;

  /// One answered request: the endpoint's index (endpoints().size() for another path).
  void request(size_t endpoint, int status, double seconds);
  size_t otherEndpoint() const { return endpoints_.size() - 1; }

  std::atomic<uint64_t> queueFull{0};  ///< requests answered 503 because every request thread was taken
  std::shared_ptr<CommitStats> commits = std::make_shared<CommitStats>();

  /// What is read at scrape time rather than counted.
  struct Gauges {
    size_t openConnections = 0;
    uint64_t refusedPerAddress = 0, refusedTotal = 0, evicted = 0;  ///< connections turned away / closed to make room
    size_t queueDepth = 0;
    uint64_t mailsQueued = 0, mailsSent = 0, mailsFailed = 0;
    int64_t ledgerRows = 0;  ///< the highest ledger row id: rows written since the database began
  };
  /// Tickets, uploads and limit refusals are read from the answers of their endpoints.
  std::string render(const Gauges& gauges) const;

 private:
  struct Endpoint {
    std::string name;
    std::array<std::atomic<uint64_t>, kStatuses.size() + 1> byStatus{};
    Histogram latency;
    explicit Endpoint(std::string n);
  };
  /// Answers of the named endpoint with a status in the set (or outside it).
  uint64_t answers(std::string_view endpoint, std::initializer_list<int> statuses, bool outside = false) const;

  std::vector<std::unique_ptr<Endpoint>> endpoints_;
};

}  // namespace tarrow::backend
