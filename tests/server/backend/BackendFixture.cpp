/*
 * Runs a real backend over HTTP for each test, on a database made for that test. `SetUp` creates
 * the database, `restart` opens the store and builds the server and client on it, and only then
 * does `seed` add accounts. Requests go through the client and come back as an `Answer`, while
 * helpers such as `account` and `giveNicknameCards` reach the store directly. Teardown goes the
 * other way, so nothing still uses the database when it is removed.
 */
#include "BackendFixture.h"

namespace tarrow::backend::testing {

// GoogleTest appends this to the test name and accepts only letters, digits and underscores there.
std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

TestDatabase::TestDatabase(StoreKind kind) : db_(kind == StoreKind::Postgres, "backend_test") {
  if (!db_.error().empty()) ADD_FAILURE() << db_.error();
}

TestDatabase::~TestDatabase() = default;

void TestDatabase::script(const std::string& sql) const {
  auto opened = openDatabase(url());
  ASSERT_TRUE(opened.database) << opened.error;
  opened.database->script(sql);
}

void BackendTest::SetUp() {
  database_ = std::make_unique<TestDatabase>(GetParam());
  // Skipping returns from `SetUp` at once, so no server exists; `TearDown` still runs and resets
  // pointers that may be null.
  if (database_->url().empty()) GTEST_SKIP() << database_->skipReason();
  restart(settings);
  // An assertion inside `restart` leaves only that function, so without this check `seed` would
  // use a client that was never made.
  if (!HasFatalFailure()) seed();
}

void BackendTest::TearDown() {
  client_.reset();
  server_.reset();
  database_.reset();
}

void BackendTest::restart(const BackendSettings& newSettings) {
  // Kept because the request helpers read `basePath` from it. `database_` is left alone, so
  // accounts survive a restart.
  settings = newSettings;
  client_.reset();
  server_.reset();
  auto opened = BackendStore::open(database_->url(), 4, {}, settings.databaseOptions);
  ASSERT_TRUE(opened.store) << opened.error;
  // The clock reads `now` at each call, so a test can move time while the server runs.
  server_ = std::make_unique<BackendServer>(opened.store, settings, [this] { return now; });
  // Port 0 lets the system pick a free port, which the client then takes from `started.port`.
  auto started = server_->start("127.0.0.1", 0);
  ASSERT_TRUE(started.error.empty()) << started.error;
  client_ = std::make_unique<httplib::Client>("127.0.0.1", started.port);
  client_->set_read_timeout(10);
}

namespace {

Answer answer(const httplib::Result& result) {
  if (!result) return {};
  return {result->status, result->body, result->get_header_value("Retry-After")};
}

}  // namespace

Answer BackendTest::get(const std::string& file) { return answer(client_->Get(settings.basePath + file)); }

Answer BackendTest::postMultipart(const std::string& file, const Fields& fields, const httplib::Headers& headers) {
  httplib::MultipartFormDataItems items;
  for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
  return answer(client_->Post(settings.basePath + file, headers, items));
}

Answer BackendTest::postForm(const std::string& file, const Fields& fields, const httplib::Headers& headers) {
  httplib::Params params;
  for (const auto& [name, value] : fields) params.emplace(name, value);
  return answer(client_->Post(settings.basePath + file, headers, params));
}

void BackendTest::registerAccount(const std::string& code, const std::string& name) {
  auto a = postMultipart("newUser.php", {{"cod", code}, {"name", name}});
  ASSERT_EQ(a.status, 200) << a.body;
}

void BackendTest::giveNicknameCards(const std::string& code, int count) {
  // A price of 0 means the account needs no gems.
  for (int i = 0; i < count; ++i) ASSERT_TRUE(store().buyNicknameCard(code, 0, "test"));
}

bool BackendTest::logHas(const std::string& text) {
  for (const auto& line : server().log().lines())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

Account BackendTest::account(const std::string& code) {
  auto a = store().findAccount(code);
  EXPECT_TRUE(a) << "no account " << code;
  // A missing account is recorded as a failure, and the default one lets the test's remaining
  // checks run.
  return a.value_or(Account{});
}

}  // namespace tarrow::backend::testing
