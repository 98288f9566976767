#pragma once
// A real backend on a loopback port over a fresh database of each kind: a temporary SQLite
// file, or a uniquely named PostgreSQL schema (TARROW_TEST_POSTGRES; skipped when unset).
// The lookup limit runs on `now`, which a test moves by hand.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/TemporaryDatabase.h"
#include "server/backend/BackendServer.h"

namespace tarrow::backend::testing {

enum class StoreKind { Sqlite, Postgres };

std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info);

/// A database that exists for one test and is removed afterwards.
class TestDatabase {
 public:
  /// The URL is empty (and `skipReason` says why) when the kind is not available here.
  explicit TestDatabase(StoreKind kind);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& url() const { return db_.url(); }
  const std::string& skipReason() const { return db_.unavailable(); }
  /// Runs statements on a connection of its own (to break the schema on purpose).
  void script(const std::string& sql) const;

 private:
  tarrow::test::TemporaryDatabase db_;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  int status = 0;  ///< 0: the transfer failed
  std::string body;
  std::string retryAfter;  ///< the Retry-After header, if any
};

class BackendTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Runs once the server answers (not when the test is skipped): a suite's starting accounts.
  virtual void seed() {}
  /// Restarts the server on the same database with other settings.
  void restart(const BackendSettings& settings);

  Answer get(const std::string& file);
  Answer postMultipart(const std::string& file, const Fields& fields, const httplib::Headers& headers = {});
  Answer postForm(const std::string& file, const Fields& fields, const httplib::Headers& headers = {});
  /// Registers an account through newUser.php; fails the test unless it is accepted.
  void registerAccount(const std::string& code, const std::string& name);
  /// Nickname cards for the account, as if bought: each pays for one rename.
  void giveNicknameCards(const std::string& code, int count = 1);
  /// Whether a line of the server's log holds the text.
  bool logHas(const std::string& text);
  /// The account through the store, for checks the wire does not show.
  Account account(const std::string& code);

  BackendStore& store() { return server_->store(); }
  BackendServer& server() { return *server_; }
  const TestDatabase& database() const { return *database_; }

  double now = 1000;  ///< the lookup limit's clock, in seconds
  BackendSettings settings;

 private:
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<BackendServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace tarrow::backend::testing
