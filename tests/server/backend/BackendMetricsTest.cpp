// What an operator scrapes from a running backend: the counts follow the requests it served.
#include <regex>

#include "BackendFixture.h"
#include "RawConnection.h"

namespace tarrow::backend::testing {
namespace {

class BackendMetricsTest : public BackendTest {
 protected:
  // Set in the constructor because `SetUp` passes `settings` to the server it starts; a change
  // made in `seed` would come too late without a restart. Port 0 leaves the choice of metrics port
  // to the system, and `scrape` asks the server for it.
  BackendMetricsTest() {
    settings.metricsListen = "127.0.0.1:0";
    settings.ticketSecret = "metrics-test-secret";
    settings.databaseOptions.commitStats = std::make_shared<CommitStats>();
  }
  void seed() override { registerAccount("AAA111", "Ana"); }

  std::string scrape() {
    // Metrics have a port of their own, so the fixture's client cannot fetch them, and scraping
    // adds nothing to the request counts under test.
    httplib::Client metrics("127.0.0.1", server().metricsPort());
    auto r = metrics.Get("/metrics");
    EXPECT_TRUE(r && r->status == 200);
    return r ? r->body : std::string();
  }
  /// The value of the sample line that starts with `series` ("name{labels}"); -1 when absent.
  static double sample(const std::string& text, const std::string& series) {
    // A match counts only at the start of a line and with a space right after the name. The same
    // name inside a "# TYPE" line follows a space, not a line break, so the search moves on to the
    // real sample.
    for (size_t at = text.find(series + " "); at != std::string::npos; at = text.find(series + " ", at + 1))
      if (at == 0 || text[at - 1] == '\n') return std::stod(text.substr(at + series.size() + 1));
    return -1;
  }
};

TEST_P(BackendMetricsTest, CountsFollowTheRequestsServed) {
  // The requests below are chosen so that every total is known: three version calls, one ticket
  // issued and one refused, one upload stored and one refused.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(get("version.php").status, 200);
  EXPECT_EQ(postMultipart("ticket.php", {{"cod", "AAA111"}}).status, 200);
  EXPECT_EQ(postMultipart("ticket.php", {{"cod", "ZZZ999"}}).status, 404);
  EXPECT_EQ(postMultipart("updateUser.php", {{"cod", "AAA111"}, {"money", "10"}}).status, 200);
  EXPECT_EQ(postMultipart("updateUser.php", {{"cod", "ZZZ998"}, {"money", "10"}}).status, 404);
  // An unknown file is counted under "other" rather than under its own name. The two earlier 404s
  // belong to known endpoints, so "other" stands at 1.
  EXPECT_EQ(get("nothing.php").status, 404);

  std::string text = scrape();
  const struct {
    const char* series;
    double value;
  } expected[] = {
      {R"(tarrow_backend_requests_total{endpoint="version.php",status="200"})", 3},
      {R"(tarrow_backend_requests_total{endpoint="newUser.php",status="200"})", 1},
      {R"(tarrow_backend_requests_total{endpoint="ticket.php",status="404"})", 1},
      {R"(tarrow_backend_requests_total{endpoint="other",status="404"})", 1},
      {R"(tarrow_backend_request_seconds_count{endpoint="version.php"})", 3},
      {R"(tarrow_backend_request_seconds_bucket{endpoint="version.php",le="+Inf"})", 3},
      {R"(tarrow_backend_tickets_total{result="issued"})", 1},
      {R"(tarrow_backend_tickets_total{result="refused"})", 1},
      {R"(tarrow_backend_uploads_total{result="stored"})", 1},
      {R"(tarrow_backend_uploads_total{result="refused"})", 1},
      {R"(tarrow_backend_queue_full_total)", 0},
      {R"(tarrow_backend_connections_refused_total{cap="total"})", 0},
  };
  // Exact values work because each test has a new server; the single newUser.php request is the
  // one from `seed`. The series expected at 0 must still be printed, since a missing one reads as
  // -1.
  for (const auto& e : expected) EXPECT_EQ(sample(text, e.series), e.value) << e.series << "\n" << text;
  // Registration and the upload each committed; the ledger holds the upload's coins row.
  EXPECT_GE(sample(text, "tarrow_backend_commit_seconds_count"), 2);
  EXPECT_GE(sample(text, "tarrow_backend_commit_writes_sum"), 2);
  EXPECT_GE(sample(text, "tarrow_backend_ledger_rows"), 1);
  // Any count will do here; the check fails only if the series is missing and `sample` returns -1.
  EXPECT_GE(sample(text, "tarrow_backend_open_connections"), 0);
  // Every sample line is "name{labels} number" or "name number", as a scraper reads it.
  std::regex line(R"(^[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+$)");
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);)
    if (!l.empty() && l[0] != '#') EXPECT_TRUE(std::regex_match(l, line)) << l;
}

TEST_P(BackendMetricsTest, ConnectionsTurnedAwayByTheAddressCapAreCounted) {
  // Starting from a copy keeps the metrics port and the other settings. The restart also replaces
  // the old client and server, so no earlier connection takes up the single place.
  BackendSettings capped = settings;
  capped.http.connectionsPerAddress = 1;
  restart(capped);
  // Has to stay open until the request below has been turned away; it closes at the end of the
  // test.
  RawConnection holder(server().port());  // holds the address's one place
  ASSERT_TRUE(holder.connected());
  EXPECT_EQ(get("version.php").status, 503);
  // The scrape itself succeeds and the count is exactly 1, so the metrics port is not subject to
  // the cap.
  EXPECT_EQ(sample(scrape(), R"(tarrow_backend_connections_refused_total{cap="per_address"})"), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, BackendMetricsTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
