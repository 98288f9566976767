// http_load: a closed-loop HTTP/1.1 load client for the backend. Each connection is kept alive
// and has one request outstanding at a time; the latency of a request runs from the moment its
// first byte is handed to the kernel to the moment its answer's last byte is read, on the thread
// that owns the connection (epoll, no pipelining), so the figures are what a player would wait.
//   http_load --port P [--host 127.0.0.1] [--endpoint user|update|rank|version] [--connections N]
//             [--threads T] [--seconds S] [--warmup S]
// Every connection uses its own account (BN0000…), registered before the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 stands for not given, and main refuses to run with it, so --port is the one option
// without a usable default.
struct Options {
  std::string host = "127.0.0.1", endpoint = "user";
  int port = 0, connections = 16, threads = 4;
  double seconds = 5, warmup = 1;
};

// Both the registration in main and request() build the account code here, so a connection sends
// the code that was registered for its number: 7 gives BN0007.
std::string code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "BN%04d", i);
  return text;
}

// The body goes out as given, with no percent-encoding, so callers may only pass values that are
// already valid in a form.
std::string formPost(const std::string& file, const std::string& body) {
  return "POST /seg/cod/" + file + " HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string request(const std::string& endpoint, int connection, long n) {
  if (endpoint == "user") return formPost("user.php", "cod=" + code(connection));
  // A match's upload: coins, experience and trophies move by what the game pays (the backend
  // refuses more), the level and item lists stay.
  if (endpoint == "update")
    return formPost("updateUser.php", "cod=" + code(connection) + "&level=1&exp=" + std::to_string(n % 100) +
                                          "&acessorios=_1_4_9&skins=_3_12_15&avatars=_1_2&selected_Avatar=2&cash=340"
                                          "&money=" + std::to_string(n) + "&trofeus=" + std::to_string(n % 500) +
                                          "&emots=_0_3&cardroom=1&status=_&efeito=_2");
  if (endpoint == "rank") return "GET /seg/cod/getRank.php HTTP/1.1\r\nHost: bench\r\n\r\n";
  return "GET /seg/cod/version.php HTTP/1.1\r\nHost: bench\r\n\r\n";
}

// The host must be a numeric IPv4 address, as inet_pton looks up no names. A failed connect ends
// the whole program, so callers get a connected descriptor, which they must close.
int connectTo(const Options& o) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(o.port));
  inet_pton(AF_INET, o.host.c_str(), &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  // Without this the kernel may hold back a small request until earlier data is acknowledged, and
  // that wait would show up as latency.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

/// Status of a complete answer at the front of `in` and its length; 0 while incomplete.
size_t completeAnswer(const std::string& in, int& status) {
  auto end = in.find("\r\n\r\n");
  if (end == std::string::npos) return 0;
  // "HTTP/1.1 " is nine characters long, so the status digits start at offset 9. The status is set
  // as soon as the headers are in, even if the body is still missing and 0 is returned.
  status = std::atoi(in.c_str() + 9);
  size_t length = 0;
  // The `at < end` test keeps the same text inside a body from being read as a header. With no
  // such header the answer ends at the blank line.
  auto at = in.find("Content-Length: ");
  if (at != std::string::npos && at < end) length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
  // With the blank line found at 80 and a length of 20, the answer is 80 + 4 + 20 = 104 bytes; at
  // 103 bytes the result is still 0.
  return in.size() >= end + 4 + length ? end + 4 + length : 0;
}

/// One blocking request on a fresh connection (registration before the run).
int blockingRequest(const Options& o, const std::string& bytes) {
  int fd = connectTo(o);
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string in;
  char buf[4096];
  int status = 0;
  // Ends early if the peer closes or the read fails; the status is then 0 unless the headers had
  // already arrived.
  while (!completeAnswer(in, status)) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return status;
}

// `index` is the account number across all threads, `sent` numbers the next request, and `in`
// holds the bytes of an answer that is not complete yet.
struct Conn {
  int fd, index;
  long sent = 0;
  Clock::time_point started;
  std::string in;
};

// Each thread fills its own Result and main reads it only after joining, so no lock is needed.
struct Result {
  std::vector<uint32_t> latencyUs;
  long errors = 0;
};

// Body of one load thread, serving connections first to first + count - 1. It follows `phase`,
// which main alone advances.
void run(const Options& o, int first, int count, std::atomic<int>& phase, Result& out) {
  int ep = epoll_create1(0);
  std::vector<Conn> conns;
  conns.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) conns.push_back({connectTo(o), first + i});
  auto fire = [&](Conn& c) {
    // Built before the clock is read, so that composing the request does not count as latency.
    std::string bytes = request(o.endpoint, c.index, c.sent++);
    c.started = Clock::now();
    // A short send is as fatal as an error, since nothing here would send the remaining bytes.
    if (::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
      std::perror("send");
      std::exit(1);
    }
  };
  for (auto& c : conns) {
    // The event carries the address of the Conn, so `conns` must not grow or be reordered from
    // here on.
    epoll_event ev{EPOLLIN, {.ptr = &c}};
    epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
  }
  while (phase.load() == 0) std::this_thread::yield();
  // One request per connection starts the loop; after this only a completed answer triggers the
  // next one.
  for (auto& c : conns) fire(c);
  std::vector<epoll_event> events(static_cast<size_t>(count));
  char buf[16384];
  while (phase.load() < 3) {
    // The 100 ms limit lets the thread notice the end of the run even when no answer arrives.
    int n = epoll_wait(ep, events.data(), count, 100);
    for (int e = 0; e < n; ++e) {
      Conn& c = *static_cast<Conn*>(events[e].data.ptr);
      // One read per event is enough: epoll is level-triggered here and reports the socket again
      // while bytes remain.
      ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
      if (got <= 0) {
        std::fprintf(stderr, "connection %d closed by the server\n", c.index);
        std::exit(1);
      }
      c.in.append(buf, static_cast<size_t>(got));
      int status = 0;
      size_t used = completeAnswer(c.in, status);
      if (!used) continue;
      auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - c.started).count();
      c.in.erase(0, used);
      // The phase at the time of the answer decides. A request sent during warm-up but answered
      // while measuring counts, and one still open at the end does not.
      if (phase.load() == 2) {  // measuring
        out.latencyUs.push_back(static_cast<uint32_t>(us));
        if (status != 200) ++out.errors;
      }
      if (phase.load() < 3) fire(c);
    }
  }
  for (auto& c : conns) ::close(c.fd);
  ::close(ep);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--host") o.host = v;
    else if (k == "--port") o.port = std::atoi(v.c_str());
    else if (k == "--endpoint") o.endpoint = v;
    else if (k == "--connections") o.connections = std::atoi(v.c_str());
    else if (k == "--threads") o.threads = std::atoi(v.c_str());
    else if (k == "--seconds") o.seconds = std::atof(v.c_str());
    else if (k == "--warmup") o.warmup = std::atof(v.c_str());
    else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (o.port <= 0) {
    std::fprintf(stderr, "usage: http_load --port P [--endpoint user|update|rank|version] [--connections N] "
                         "[--threads T] [--seconds S]\n");
    return 2;
  }
  // Runs one at a time before any load thread exists. The returned status is ignored, so a refused
  // registration does not stop the run.
  for (int i = 0; i < o.connections; ++i)
    blockingRequest(o, formPost("newUser.php", "cod=" + code(i) + "&name=Jogador" + std::to_string(i)));
  // No thread is left without a connection: 2 connections with 4 threads asked for run on 2.
  o.threads = std::max(1, std::min(o.threads, o.connections));
  std::atomic<int> phase{0};  // 0 connecting, 1 warming up, 2 measuring, 3 done
  std::vector<Result> results(static_cast<size_t>(o.threads));
  std::vector<std::thread> threads;
  for (int t = 0, first = 0; t < o.threads; ++t) {
    // The first threads take the remainder: 10 connections on 4 threads split into 3, 3, 2 and 2,
    // starting at 0, 3, 6 and 8.
    int count = o.connections / o.threads + (t < o.connections % o.threads ? 1 : 0);
    threads.emplace_back(run, std::cref(o), first, count, std::ref(phase), std::ref(results[static_cast<size_t>(t)]));
    first += count;
  }
  // Time for the threads to connect. One that is late finds the phase already past 0 and starts at
  // once.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  phase = 1;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  phase = 2;
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  phase = 3;
  // The measured time, not the requested one, is the divisor for the rate, and it is taken before
  // the joins so that winding down is left out.
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& t : threads) t.join();
  std::vector<uint32_t> all;
  long errors = 0;
  for (auto& r : results) {
    all.insert(all.end(), r.latencyUs.begin(), r.latencyUs.end());
    errors += r.errors;
  }
  std::sort(all.begin(), all.end());
  // Picks from the sorted list: of 1000 samples, p = 0.5 reads index 500. The min keeps the index
  // in range, and the division turns microseconds into milliseconds.
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * all.size()))] / 1000.0; };
  std::printf("%-8s conns=%-4d req/s=%-9.0f p50=%.3fms p99=%.3fms p99.9=%.3fms max=%.3fms non200=%ld\n",
              o.endpoint.c_str(), o.connections, all.size() / elapsed, pct(0.5), pct(0.99), pct(0.999),
              all.empty() ? 0.0 : all.back() / 1000.0, errors);
  return 0;
}
