// The HTTP layer under hostile and careless clients: malformed requests, oversized headers and
// bodies, compressed bodies, slow and idle connections, a full request queue and a stop with
// requests in flight. Raw sockets, so the requests are exactly the bytes written here.
#include <fstream>
#include <future>
#include <thread>

#include "BackendFixture.h"
#include "RawConnection.h"

namespace tarrow::backend::testing {
namespace {

// A complete request without a body. HTTP/1.1 keeps the connection open by default, so copies can
// be strung together on one connection.
const std::string kVersion = "GET /seg/cod/version.php HTTP/1.1\r\nHost: t\r\n\r\n";

// Each line in headers must bring its own CRLF; the blank line that ends the header is added here.
// No Content-Length is supplied, so a caller can frame the body wrongly on purpose.
std::string post(const std::string& file, const std::string& headers, const std::string& body) {
  return "POST /seg/cod/" + file + " HTTP/1.1\r\nHost: t\r\n" + headers + "\r\n" + body;
}

std::string formPost(const std::string& file, const std::string& body) {
  return post(file, "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n", body);
}

/// Resident memory of this process (the server runs in it), in bytes.
size_t residentBytes() {
  // The kernel reports VmRSS in kB; stoul skips the padding before the number and stops at the
  // unit, hence the factor 1024.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

class HttpLimits : public BackendTest {
 protected:
  // One request on a connection of its own, which is gone when this returns, so repeated calls do
  // not pile up open connections.
  RawAnswer once(const std::string& bytes) {
    RawConnection c(server().port());
    EXPECT_TRUE(c.connected());
    c.send(bytes);
    return c.answer();
  }
};

TEST_P(HttpLimits, MalformedRequestsGet400AndALogLineWithTheAddressButNoCode) {
  registerAccount("ABC123", "Jogador");
  // Bodies of cod=ABC123 are 10 bytes, matching the Content-Length given, so only the named defect
  // can cause the refusal. The NUL case passes its length, 34, because a string built from a plain
  // literal would end at the NUL.
  const std::pair<const char*, std::string> cases[] = {
      {"bad request line", "GET /seg/cod/rank.php?cod=ABC123 HTTP/9.Z\r\nHost: t\r\n\r\n"},
      {"bad chunk size", post("user.php", "Transfer-Encoding: chunked\r\n", "zz\r\ncod=ABC123\r\n0\r\n\r\n")},
      {"unknown transfer encoding", post("user.php", "Transfer-Encoding: gzip\r\n", "cod=ABC123")},
      {"transfer encoding ending in chunked", post("user.php", "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n")},
      {"duplicate Content-Length",
       post("user.php", "Content-Length: 10\r\nContent-Length: 10\r\n", "cod=ABC123")},
      {"folded header", post("user.php", "Content-Length: 10\r\nX-Note: one\r\n two\r\n", "cod=ABC123")},
      {"NUL byte", post("user.php", std::string("X-Note: o\0ne\r\nContent-Length: 10\r\n", 34), "cod=ABC123")},
      {"broken multipart", post("user.php", "Content-Type: multipart/form-data; boundary=B\r\nContent-Length: 19\r\n",
                                "--B\r\nno headers\r\n--B--")},
  };
  // A new connection for each case, since the server must close the one that carried a malformed
  // request: where the next request would start is no longer certain.
  for (const auto& [what, bytes] : cases) {
    RawConnection c(server().port());
    c.send(bytes);
    EXPECT_EQ(c.answer().status, 400) << what;
    EXPECT_TRUE(c.closedByServer()) << what;
  }
  // The code travels in the query of the first case and in the body of others, so no log line may
  // echo either part of a request.
  EXPECT_TRUE(logHas("bad request from 127.0.0.1"));
  for (const auto& line : server().log().lines()) EXPECT_EQ(line.text.find("ABC123"), std::string::npos) << line.text;
  EXPECT_EQ(postMultipart("user.php", {{"cod", "ABC123"}}).status, 200);  // the server carries on
}

TEST_P(HttpLimits, OversizedAndCompressedRequestsAreRefusedAndClosed) {
  std::string manyLines;
  // Each line is tiny, but together they come to about 109 kB, so a limit on single lines alone
  // would not refuse them.
  for (int i = 0; i < 10000; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
  std::string manyFields;
  // About 590 bytes in all: the number of fields has to trigger the 413, not the size of the body.
  for (int i = 0; i < 100; ++i) manyFields += "f" + std::to_string(i) + "=1&";
  // Several refusals must come from the announcement alone: the 100,000,000-byte body is never
  // sent, and the chunk size 40000000 is hexadecimal, 1 GiB, with three bytes behind it. A server
  // that waited for the data would not answer.
  const struct {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"10,000 header lines", post("user.php", manyLines, ""), 431},
      {"one huge header", post("user.php", "X-Big: " + std::string(20000, 'a') + "\r\n", ""), 431},
      {"gzip body", post("user.php", "Content-Encoding: gzip\r\nContent-Length: 4\r\n", "\x1f\x8b\x08\x00"), 415},
      {"declared body over the limit", post("user.php", "Content-Length: 100000000\r\n", ""), 413},
      {"chunk over the limit", post("user.php", "Transfer-Encoding: chunked\r\n", "40000000\r\nabc"), 413},
      {"too many fields", formPost("user.php", manyFields), 413},
      {"query field too long", "GET /seg/cod/rank.php?cod=" + std::string(5000, 'A') + " HTTP/1.1\r\n\r\n", 413},
      {"unsupported expectation", post("user.php", "Expect: magic\r\nContent-Length: 0\r\n", ""), 417},
  };
  for (const auto& c : cases) {
    RawConnection conn(server().port());
    conn.send(c.bytes);
    EXPECT_EQ(conn.answer().status, c.status) << c.what;
    EXPECT_TRUE(conn.closedByServer()) << c.what;
  }
  EXPECT_EQ(get("version.php").status, 200);
}

TEST_P(HttpLimits, AChunkedBodyIsCutOffAtTheLimitWithoutGrowingTheServer) {
  RawConnection c(server().port());
  ASSERT_TRUE(c.send(post("user.php", "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n",
                          "")));
  // Taken once the connection is open and the header sent, so the later comparison covers mainly
  // what the body adds. The test's own buffers count too, as client and server share the process.
  size_t before = residentBytes();
  // Small chunks, each within the limit: only the running total can stop them.
  const std::string chunk = "1000\r\n" + std::string(4096, 'a') + "\r\n";
  // Chunk size 1000 is hexadecimal for the 4096 bytes that follow. No final chunk is ever sent, so
  // the loop ends when the server's close makes send fail, or at 256 MiB.
  size_t sent = 0;
  while (sent < (size_t{256} << 20) && c.send(chunk)) sent += chunk.size();
  // sent counts what the socket accepted, including bytes buffered on the way that the server
  // never read, so the bound is generous.
  EXPECT_LT(sent, size_t{64} << 20) << "the server kept reading";
  EXPECT_EQ(c.answer().status, 413);
  EXPECT_LT(residentBytes(), before + (size_t{16} << 20));
}

TEST_P(HttpLimits, KeptAliveConnectionsCarryPipelinedAndExpectingRequests) {
  RawConnection c(server().port());
  // Both requests go out in one write, so the server must keep the bytes left over after the first
  // and answer in order.
  c.send(kVersion + kVersion);
  EXPECT_EQ(c.answer().status, 200);
  EXPECT_EQ(c.answer().status, 200);
  // Only the header goes out here; the 21 bytes of the body follow once the 100 has arrived, so a
  // server waiting silently for the body would stall the test.
  c.send(post("newUser.php", "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                             "Content-Length: 21\r\n", ""));
  EXPECT_EQ(c.answer().status, 100);
  c.send("cod=ABC123&name=Novo1");
  EXPECT_EQ(c.answer().status, 200);
  EXPECT_EQ(account("ABC123").name, "Novo1");
  // The chunk boundary falls between "cod=" and its value: the chunks must be joined before the
  // fields are parsed, or the account is not found.
  c.send(post("user.php", "Transfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n",
              "4\r\ncod=\r\n6\r\nABC123\r\n0\r\n\r\n"));
  auto chunked = c.answer();
  EXPECT_EQ(chunked.status, 200);
  EXPECT_NE(chunked.body.find("Novo1"), std::string::npos);
}

TEST_P(HttpLimits, SlowAndIdleClientsDoNotHoldUpANormalRequest) {
  // 532 connections come from one address, hence the raised cap. With only two network and two
  // request threads, a server that tied up a thread for each waiting client would stop answering.
  BackendSettings crowded = settings;
  crowded.http.connectionsPerAddress = 1000;
  crowded.http.networkThreads = 2;
  crowded.threads = 2;
  restart(crowded);
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 500; ++i) idle.push_back(std::make_unique<RawConnection>(server().port()));
  for (int i = 0; i < 32; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server().port()));
    // The X-Slow line is never ended; each round adds one more byte, so these requests stay
    // unfinished while the normal ones are served.
    slow.back()->send("POST /seg/cod/user.php HTTP/1.1\r\nHost: t\r\nX-Slow: ");
  }
  for (int round = 0; round < 3; ++round) {
    for (auto& s : slow) s->send("a");
    EXPECT_EQ(get("version.php").status, 200);
    EXPECT_EQ(postMultipart("user.php", {{"cod", "ZZZ999"}}).status, 200);
  }
  EXPECT_GE(server().log().lines().size(), 1u);
}

TEST_P(HttpLimits, SlowHeadersGet408AndIdleConnectionsAreClosed) {
  BackendSettings quick = settings;
  quick.http.headerSeconds = 0.2;
  quick.http.idleSeconds = 0.2;
  restart(quick);
  RawConnection slow(server().port());
  // Cut off inside a header name. A request that has begun gets a 408 before the close, unlike the
  // idle connection below, which has nothing left to answer.
  slow.send("GET /seg/cod/version.php HTTP/1.1\r\nHost");
  EXPECT_EQ(slow.answer().status, 408);
  EXPECT_TRUE(slow.closedByServer());
  RawConnection idle(server().port());
  idle.send(kVersion);
  EXPECT_EQ(idle.answer().status, 200);
  EXPECT_TRUE(idle.closedByServer());  // after the idle time, without a word
}

TEST_P(HttpLimits, ConnectionsFromOneAddressAreCapped) {
  BackendSettings capped = settings;
  capped.http.connectionsPerAddress = 2;
  restart(capped);
  auto first = std::make_unique<RawConnection>(server().port());
  RawConnection second(server().port());
  first->send(kVersion);
  second.send(kVersion);
  // Reading both answers first proves the server has taken and counted both connections; a
  // completed connect alone could still be waiting to be accepted.
  ASSERT_EQ(first->answer().status, 200);
  ASSERT_EQ(second.answer().status, 200);
  RawAnswer refused = once(kVersion);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.headers["retry-after"], "1");
  first.reset();  // a slot frees once the server sees the close
  // Starts at 503 to enter the loop, then retries while the server has yet to notice the close.
  // Any other status ends the wait.
  int status = 503;
  for (int attempt = 0; attempt < 200 && status == 503; ++attempt) {
    status = once(kVersion).status;
    if (status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 200);
}

TEST_P(HttpLimits, AtTheTotalCapConnectionsWaitingOnTheirClientsMakeRoomSlowHeadersFirst) {
  BackendSettings full = settings;
  // Four idle and four slow connections fill the eight places exactly, so every newcomer needs one
  // of them closed.
  full.http.connections = 8;
  restart(full);
  // Four kept-alive connections, idle after one request each, then four stuck in their header.
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server().port()));
    idle.back()->send(kVersion);
    ASSERT_EQ(idle.back()->answer().status, 200);
  }
  for (int i = 0; i < 4; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server().port()));
    slow.back()->send("GET /seg/cod/version.php HTTP/1.1\r\nHo");
    ASSERT_TRUE(slow.back()->connected());
  }
  // The server has read the partial headers (loopback; the wait is for a busy machine).
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Every newcomer is served; the unfinished headers go first, then the longest idle.
  std::vector<std::unique_ptr<RawConnection>> newcomers;  // kept open, so each one needs a place
  // The first four newcomers displace the slow headers, the next two idle[0] and idle[1]. That
  // leaves two idle connections and six newcomers, eight again.
  for (int i = 0; i < 6; ++i) {
    newcomers.push_back(std::make_unique<RawConnection>(server().port()));
    newcomers.back()->send(kVersion);
    EXPECT_EQ(newcomers.back()->answer().status, 200) << "newcomer " << i;
  }
  for (auto& s : slow) EXPECT_TRUE(s->closedByServer());
  EXPECT_TRUE(idle[0]->closedByServer());
  EXPECT_TRUE(idle[1]->closedByServer());
  // Reuses an open connection, so this request needs no new place and displaces nobody.
  idle[3]->send(kVersion);
  EXPECT_EQ(idle[3]->answer().status, 200) << "the most recently used stays";
}

TEST_P(HttpLimits, AnUploadFarOverTheBodyLimitReadsIts413InsteadOfAReset) {
  RawConnection c(server().port());
  // 8 MiB, sent as 128 pieces of 64 KiB. The server has to go on taking in the refused body:
  // closing with unread data makes TCP send a reset, which can discard the 413 before the client
  // reads it.
  const size_t size = size_t{8} << 20;
  ASSERT_TRUE(c.send(post("updateUser.php", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                                std::to_string(size) + "\r\n", "")));
  std::string piece(64 << 10, 'a');
  for (size_t sent = 0; sent < size; sent += piece.size()) ASSERT_TRUE(c.send(piece)) << "reset after " << sent;
  RawAnswer a = c.answer();
  EXPECT_EQ(a.status, 413);
  EXPECT_NE(a.body.find("too large"), std::string::npos);
}

TEST_P(HttpLimits, AFullQueueAnswers503AndAStopStillAnswersWhatWasTaken) {
  BackendSettings narrow = settings;
  narrow.threads = 1;
  narrow.queueDepth = 1;
  restart(narrow);
  // Must come before the blocker's transaction, which would hold up this write as well.
  registerAccount("ABC123", "Jogador");
  // Another writer holds the database, so the one request thread waits on its first upload.
  auto blocker = openDatabase(database().url());
  ASSERT_TRUE(blocker.database) << blocker.error;
  blocker.database->begin();

  std::vector<std::unique_ptr<RawConnection>> uploads;
  for (int i = 0; i < 3; ++i) {
    uploads.push_back(std::make_unique<RawConnection>(server().port()));
    uploads.back()->send(formPost("updateUser.php", "cod=ABC123&money=" + std::to_string(10 + i)));
  }
  // One thread busy and one request queued: the third is refused at once.
  std::unique_ptr<RawConnection> refused;
  // Which upload is refused depends on the order the server takes them in, so all three are
  // polled. Moving the refused one out leaves a null slot, which the later loop skips.
  for (int wait = 0; wait < 200 && !refused; ++wait)
    for (auto& u : uploads)
      if (u && u->readable(10)) refused = std::move(u);
  ASSERT_TRUE(refused);
  RawAnswer busy = refused->answer();
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.headers["retry-after"], "1");

  // Runs on another thread because stop waits for the uploads already taken, and these can finish
  // only after the commit below.
  auto stopped = std::async(std::launch::async, [&] { server().stop(); });
  blocker.database->commit();  // the waiting upload goes ahead while the server stops
  for (auto& u : uploads)
    if (u) {
      EXPECT_EQ(u->answer().status, 200);
    }
  stopped.get();
  RawConnection late(server().port());
  EXPECT_TRUE(!late.connected() || late.closedByServer());
}

// The queue test relies on SQLite's single writer: in PostgreSQL an open transaction that has
// written nothing would not hold up an upload.
INSTANTIATE_TEST_SUITE_P(Stores, HttpLimits, ::testing::Values(StoreKind::Sqlite), storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
