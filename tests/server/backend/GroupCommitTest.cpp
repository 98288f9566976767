// Group commit: concurrent writes share one commit (SQLite) or travel pipelined (PostgreSQL), yet
// each succeeds or fails on its own, and none is acknowledged before it is on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include "BackendFixture.h"

namespace tarrow::backend::testing {
namespace {

TEST(GroupCommit, AFailingWriteUndoesOnlyItsOwnStatements) {
  TestDatabase db(StoreKind::Sqlite);
  Connector connect = connectorFor(db.url());
  {
    auto setup = connect();
    ASSERT_TRUE(setup.database) << setup.error;
    setup.database->begin();
    setup.database->script("CREATE TABLE items (id INTEGER PRIMARY KEY, owner INTEGER NOT NULL)");
    setup.database->query("INSERT INTO items (id, owner) VALUES (0, -1)");
    setup.database->commit();
  }
  // Writers race on their own connections so their transactions queue up and share commits;
  // half of them hand over whole transactions (transact), half run theirs statement by
  // statement (begin/commit), and one writer in four of each kind breaks the primary key with
  // its second statement.
  constexpr int kThreads = 16, kRounds = 30;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto opened = connect();
      if (!opened.database) return;
      Database& conn = *opened.database;
      for (int round = 0; round < kRounds; ++round) {
        int64_t id = 1 + (round * kThreads + t) * 2;
        bool breaks = t % 4 == 1 || t % 4 == 2;
        auto insertPair = [&](Database& on) {
          on.query("INSERT INTO items (id, owner) VALUES (?, ?)", {id, int64_t{t}});
          on.query("INSERT INTO items (id, owner) VALUES (?, ?)", {breaks ? int64_t{0} : id + 1, int64_t{t}});
          return true;
        };
        if (t % 2 == 0) {
          try {
            conn.transact(insertPair);
          } catch (const StoreError&) {
            if (breaks) ++failures;
          }
          continue;
        }
        conn.begin();
        try {
          insertPair(conn);
          conn.commit();
        } catch (const StoreError&) {
          conn.rollback();
          if (breaks) ++failures;
        }
      }
    });
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(failures.load(), kThreads / 2 * kRounds);
  auto check = connect();
  ASSERT_TRUE(check.database);
  auto perOwner = check.database->query("SELECT owner, COUNT(*) FROM items WHERE owner >= 0 GROUP BY owner");
  std::map<std::string, std::string> counts;
  for (const auto& row : perOwner) counts[*row[0]] = *row[1];
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(counts[std::to_string(t)], t % 4 == 1 || t % 4 == 2 ? "" : std::to_string(2 * kRounds))
        << "writer " << t;
  // The connections are usable again after a failed write.
  auto after = connect();
  after.database->begin();
  after.database->query("INSERT INTO items (id, owner) VALUES (-5, -1)");
  after.database->commit();
  EXPECT_EQ(check.database->query("SELECT COUNT(*) FROM items WHERE id = -5")[0][0], "1");
}

TEST(GroupCommit, AFailedUploadLeavesTheOthersInItsBatchStored) {
  TestDatabase db(StoreKind::Sqlite);
  auto opened = BackendStore::open(db.url(), 16);
  ASSERT_TRUE(opened.store) << opened.error;
  auto& store = *opened.store;
  constexpr int kAccounts = 12, kRounds = 20;
  for (int i = 0; i < kAccounts; ++i)
    ASSERT_EQ(store.createAccount("GC" + std::to_string(1000 + i), "Runner" + std::to_string(i)),
              CreateResult::Created);
  ASSERT_TRUE(store.setSuspended("GC1003", true));
  // Uploads race with nickname claims that collide: the refused ones answer alone.
  std::atomic<int> refusedUploads{0}, takenNames{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kAccounts; ++i)
    threads.emplace_back([&, i] {
      std::string code = "GC" + std::to_string(1000 + i);
      for (int round = 1; round <= kRounds; ++round) {
        ProfileUpload upload;
        upload.money = round * 10 + i;
        upload.source = "127.0.0.1";
        if (store.uploadProfile(code, upload) != UploadResult::Updated) ++refusedUploads;
        const std::string taken = "Runner" + std::to_string((i + 1) % kAccounts);
        if (store.changeNickname(code, taken, "127.0.0.1") == NicknameResult::Refused)
          ++takenNames;
      }
    });
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(refusedUploads.load(), kRounds);          // the suspended account's
  EXPECT_EQ(takenNames.load(), kAccounts * kRounds);  // every name stays taken
  for (int i = 0; i < kAccounts; ++i) {
    auto account = store.findAccount("GC" + std::to_string(1000 + i));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, "Runner" + std::to_string(i));
    if (i == 3) continue;
    EXPECT_EQ(account->money, kRounds * 10 + i);
    auto rows = store.ledger(account->code, 1000);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), static_cast<size_t>(kRounds)) << account->code;  // one per upload, none lost
  }
}

class KilledWriter : public ::testing::TestWithParam<StoreKind> {};

TEST_P(KilledWriter, EveryAcknowledgedUploadSurvivesAKilledProcess) {
  TestDatabase db(GetParam());
  if (db.url().empty()) GTEST_SKIP() << db.skipReason();
  constexpr int kAccounts = 24;
  {
    auto opened = BackendStore::open(db.url(), 4);
    ASSERT_TRUE(opened.store) << opened.error;
    for (int i = 0; i < kAccounts; ++i)
      ASSERT_EQ(opened.store->createAccount("KL" + std::to_string(1000 + i), "Killed" + std::to_string(i)),
                CreateResult::Created);
  }
  int acks[2];
  ASSERT_EQ(::pipe(acks), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Uploads from many threads; each answer goes down the pipe only once the store returned it.
    ::close(acks[0]);
    auto opened = BackendStore::open(db.url(), 16);
    if (!opened.store) ::_exit(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAccounts; ++i)
      threads.emplace_back([&, i] {
        for (int money = 1;; ++money) {
          ProfileUpload upload;
          upload.money = money;
          upload.source = "127.0.0.1";
          if (opened.store->uploadProfile("KL" + std::to_string(1000 + i), upload) != UploadResult::Updated)
            ::_exit(3);
          int32_t ack[2] = {i, money};
          if (::write(acks[1], ack, sizeof ack) != sizeof ack) ::_exit(4);
        }
      });
    for (auto& thread : threads) thread.join();
    ::_exit(0);
  }
  ::close(acks[1]);
  std::map<int32_t, int32_t> acknowledged;  // account → last acknowledged money
  int32_t ack[2];
  for (int received = 0; received < 3000 && ::read(acks[0], ack, sizeof ack) == sizeof ack; ++received)
    acknowledged[ack[0]] = ack[1];
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Answers written before the kill but not yet read still count.
  while (::read(acks[0], ack, sizeof ack) == sizeof ack) acknowledged[ack[0]] = ack[1];
  ::close(acks[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

  auto reopened = BackendStore::open(db.url(), 1);
  ASSERT_TRUE(reopened.store) << reopened.error;
  ASSERT_FALSE(acknowledged.empty());
  for (auto [i, money] : acknowledged) {
    auto account = reopened.store->findAccount("KL" + std::to_string(1000 + i));
    ASSERT_TRUE(account);
    EXPECT_GE(account->money, money) << account->code;  // later uploads may have landed unanswered
    auto rows = reopened.store->ledger(account->code, 1000000);
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->size(), static_cast<size_t>(money)) << account->code;  // its ledger row came with each
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, KilledWriter, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

/// A statement whose answer is not waited for (execute) fails with its transaction: the fault
/// surfaces at the next read or the commit, nothing of the transaction stays, and the
/// connection serves the next one.
class DeferredFault : public ::testing::TestWithParam<StoreKind> {};

TEST_P(DeferredFault, FailsItsTransactionAtTheNextReadOrTheCommit) {
  TestDatabase db(GetParam());
  if (db.url().empty()) GTEST_SKIP() << db.skipReason();
  auto opened = openDatabase(db.url());
  ASSERT_TRUE(opened.database) << opened.error;
  Database& conn = *opened.database;
  conn.begin();
  conn.script("CREATE TABLE items (id INTEGER PRIMARY KEY, owner INTEGER NOT NULL)");
  conn.execute("INSERT INTO items (id, owner) VALUES (?, ?)", {int64_t{1}, int64_t{0}});
  conn.commit();
  auto count = [&] { return conn.query("SELECT COUNT(*) FROM items")[0][0]; };
  enum class Ends { AtCommit, AtRead, InTransact };
  for (Ends ends : {Ends::AtCommit, Ends::AtRead, Ends::InTransact}) {
    auto breakingWrite = [&](Database& on) {
      on.execute("INSERT INTO items (id, owner) VALUES (?, ?)", {int64_t{2}, int64_t{1}});
      on.execute("INSERT INTO items (id, owner) VALUES (?, ?)", {int64_t{1}, int64_t{1}});  // taken
      on.execute("UPDATE items SET owner = ? WHERE id = ?", {int64_t{9}, int64_t{1}});
      if (ends == Ends::AtRead) on.query("SELECT owner FROM items WHERE id = ?", {int64_t{1}});
      return true;
    };
    if (ends == Ends::InTransact) {
      EXPECT_THROW(conn.transact(breakingWrite), StoreError);
    } else {
      conn.begin();
      try {
        breakingWrite(conn);
        conn.commit();
        ADD_FAILURE() << "the taken key went unnoticed";
      } catch (const StoreError&) {
        conn.rollback();  // after a failed commit there is nothing left to undo
      }
    }
    EXPECT_EQ(count(), "1") << static_cast<int>(ends);
    EXPECT_EQ(conn.query("SELECT owner FROM items WHERE id = 1")[0][0], "0");
    ASSERT_TRUE(conn.healthy());
  }
  // The same connection writes again.
  conn.transact([](Database& on) {
    on.execute("INSERT INTO items (id, owner) VALUES (?, ?)", {int64_t{3}, int64_t{2}});
    return true;
  });
  EXPECT_EQ(count(), "2");
}

INSTANTIATE_TEST_SUITE_P(Stores, DeferredFault, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
