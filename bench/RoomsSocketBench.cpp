// Load on a room server over real UDP: one server process and a few load processes, all on
// the loopback address, each load process running its share of the clients in rooms of S.
// Every client streams a ~64-byte update 10 times a second (the shape of a match); the
// update carries its send time, so each receiver measures the one-way latency itself (all
// processes read the same monotonic clock). One line per run:
//   clients, room size, delivery ratio, p50/p99/max latency, server CPU (share of one core)
//   and RSS, the wire bytes per update from the server's own counters, and the machine's
//   load average at the start of the window (the latencies mean little on a busy machine).
//
//   bench_roomssocket [--clients N] [--room S] [--procs P] [--seconds D] [--threads T] [--no-app-stats]
//                     [--repeat N] [--server-cores A-B] [--load-cores C-D] [--nodes K] [--unbatched]
//                     [--walk-all-peers]
//
// `--repeat N` runs the same point N times (a fresh server each time) and ends with how many
// runs met the criterion (delivery >= 99.9 % and p99 <= 5 ms) and each run's p99: one run
// at a threshold says little, a rare slow run only shows over many. The core options pin
// the server and the load processes to CPU ranges of their own, so neither steals the
// other's cores. `--unbatched` has the server send and read one datagram per system call, and
// `--walk-all-peers` has every pass of its shards walk every peer slot (as plain ENet does).
//
// `--nodes K` runs K server processes (nodes of a region on one machine) sharing the
// --threads between them (T/K each; each node on its own slice of the server cores when there
// are at least K), the rooms spread over the nodes (room r on node r mod K) and each client
// connecting straight to its room's node, as it does once the region has sent it there.
// Server CPU and counters are the nodes' added up.
//
// Bounded: at most 40,000 clients, 8 load processes, 30 measured seconds and 20 repeats;
// every child dies with the driver and none outlives its own alarm.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "platform/engine/Log.h"
#include "platform/net/MessageCodec.h"
#include "server/rooms/EnetRoomHost.h"

using namespace tarrow;
using namespace tarrow::net;

namespace {

constexpr int kMaxClients = 40000;
constexpr int kMaxRepeats = 20;
constexpr double kCriterionDelivery = 99.9;  ///< per cent
constexpr double kCriterionP99Ms = 5.0;
constexpr int kMaxProcs = 8;
constexpr int kMaxNodes = 8;
constexpr int kMaxSeconds = 30;
constexpr int kStreamHz = 10;
constexpr int kClientsPerSocket = 16;  ///< several sockets per load process, as many phones would be
constexpr int64_t kBucketNs = 10'000;  ///< latency histogram step: 10 µs
constexpr int kBuckets = 200'000;      ///< up to 2 s
constexpr int64_t kDrainNs = 500'000'000;
constexpr int64_t kSetupLimitNs = 40'000'000'000;

struct Options {
  int clients = 1200;
  int room = 3;
  int procs = 4;
  int seconds = 10;
  int threads = 1;
  bool appStats = true;
  bool batched = true;      ///< the server's shards batch their socket calls
  bool duePeersOnly = true; ///< the server's passes visit only the peers with something to send
  int repeat = 1;
  std::string serverCores;  ///< "A-B" or "A": where the server runs (empty: anywhere)
  std::string loadCores;    ///< likewise for the load processes
  int nodes = 1;
  int threadsPerNode() const { return std::max(1, threads / nodes); }
};

/// Parses "A-B" or "A" into a CPU set; false when it is neither.
bool coreRange(const std::string& text, cpu_set_t& set) {
  int low = 0, high = 0;
  char dash = 0;
  int n = std::sscanf(text.c_str(), "%d%c%d", &low, &dash, &high);
  if (n == 1) high = low;
  else if (n != 3 || dash != '-') return false;
  if (low < 0 || high < low || high >= CPU_SETSIZE) return false;
  CPU_ZERO(&set);
  for (int c = low; c <= high; ++c) CPU_SET(c, &set);
  return true;
}

/// Keeps the calling process on the given cores (nothing when none are given).
void pinTo(const std::string& cores) {
  cpu_set_t set;
  if (!cores.empty() && coreRange(cores, set)) sched_setaffinity(0, sizeof set, &set);
}

int64_t monoNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// What a load process reports back.
struct LoadResult {
  int64_t ready = 0;     ///< clients that reached their room and own their view
  int64_t sent = 0;      ///< updates sent inside the window
  int64_t expected = 0;  ///< deliveries those updates owe (one per other member)
  int64_t received = 0;  ///< deliveries of updates sent inside the window
  int64_t outOfOrder = 0;
  int64_t maxNs = 0;
  uint32_t histogram[kBuckets] = {};
};

bool writeAll(int fd, const void* data, size_t size) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

/// The child ends with the driver, and by itself after `seconds` whatever happens.
void boundChild(int seconds) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  alarm(static_cast<unsigned>(seconds));
}

// ---- the server process ------------------------------------------------------------------

/// Node `node` of K keeps to its own slice of the server cores (as a node of its own machine
/// would), when there are at least K of them.
void pinToSlice(int node, int nodes) {
  cpu_set_t set;
  if (nodes < 2 || sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) < nodes) return;
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  const size_t n = static_cast<size_t>(node), k = static_cast<size_t>(nodes);
  CPU_ZERO(&set);
  for (size_t i = n * cores.size() / k; i < (n + 1) * cores.size() / k; ++i) CPU_SET(cores[i], &set);
  sched_setaffinity(0, sizeof set, &set);
}

[[noreturn]] void serveProcess(const Options& o, int node, int portFd, int statsFd) {
  boundChild(kMaxSeconds + 120);
  pinTo(o.serverCores);
  pinToSlice(node, o.nodes);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  Log log("load-server");
  log.setCapacity(100);
  rooms::EnetHostOptions options;
  options.listen = "127.0.0.1:0";
  options.limits.maxClients = o.clients + 16;
  options.limits.maxRooms = o.clients;
  options.limits.maxConnectionsPerAddress = o.clients + 16;  // every load client comes from 127.0.0.1
  options.threads = o.threadsPerNode();
  options.batchSocketCalls = o.batched;
  options.walkDuePeersOnly = o.duePeersOnly;
  if (!o.appStats) options.limits.appStatsIntervalMs = 1 << 30;
  rooms::EnetRoomHost host(options, log);
  uint16_t port = host.start() ? host.port() : 0;
  writeAll(portFd, &port, sizeof port);
  if (port == 0) _exit(1);
  host.runInBackground();
  int signal = 0;
  sigwait(&term, &signal);
  rooms::ServerStats stats = host.stats();
  writeAll(statsFd, &stats, sizeof stats);
  host.stop();
  _exit(0);
}

// ---- a load process ----------------------------------------------------------------------

struct Client {
  ENetPeer* peer = nullptr;
  int socket = 0;
  int roomIndex = 0;
  bool creator = false;
  int state = 0;  // 0 connecting, 1 welcomed, 2 joining, 3 instantiated
  int actor = 0;
  int32_t view = 0;
  int64_t phaseNs = 0;
  int64_t nextSendNs = 0;
  uint32_t seq = 0;
  std::vector<uint32_t> lastSeqFrom;  ///< by actor: the last update heard from each member
};

/// The stream payload: send time, sequence number and sender actor, padded to a player's size.
Bytes payload(int64_t sentNs, uint32_t seq, int32_t actor) {
  Bytes b(44, 0);
  std::memcpy(b.data(), &sentNs, 8);
  std::memcpy(b.data() + 8, &seq, 4);
  std::memcpy(b.data() + 12, &actor, 4);
  return b;
}

void sendReliable(ENetPeer* peer, const ClientMessage& m) {
  Bytes b = encode(m);
  enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
}

[[noreturn]] void loadProcess(const Options& o, int first, int count, const std::vector<uint16_t>& ports, int readyFd,
                              int startFd, int resultFd) {
  boundChild(kMaxSeconds + 110);
  pinTo(o.loadCores);
  enet_initialize();
  std::vector<ENetAddress> nodes(ports.size());
  for (size_t n = 0; n < ports.size(); ++n) {
    enet_address_set_host_ip(&nodes[n], "127.0.0.1");
    nodes[n].port = ports[n];
  }
  int sockets = (count + kClientsPerSocket - 1) / kClientsPerSocket;
  std::vector<ENetHost*> hosts(sockets);
  std::vector<pollfd> fds(sockets + 1);
  for (int h = 0; h < sockets; ++h) {
    hosts[h] = enet_host_create(nullptr, kClientsPerSocket, kChannelCount, 0, 0);
    if (!hosts[h]) _exit(3);
    enet_socket_set_option(hosts[h]->socket, ENET_SOCKOPT_RCVBUF, 1 << 20);
    fds[h] = {hosts[h]->socket, POLLIN, 0};
  }
  fds[sockets] = {startFd, POLLIN, 0};
  std::vector<Client> clients(count);
  std::vector<char> pending(sockets, 1);
  std::vector<int64_t> lastService(sockets, 0);
  int64_t interval = 1'000'000'000 / kStreamHz;
  for (int i = 0; i < count; ++i) {
    Client& c = clients[i];
    c.socket = i / kClientsPerSocket;
    c.roomIndex = (first + i) / o.room;
    c.creator = (first + i) % o.room == 0;
    c.phaseNs = interval * static_cast<int64_t>((first + i) * 7919 % 1000) / 1000;
    c.lastSeqFrom.assign(o.room + 2, 0);
  }
  auto result = std::make_unique<LoadResult>();
  int64_t startNs = 0, endNs = 0;
  bool readySent = false;
  int connecting = 0;
  int64_t setupDeadline = monoNs() + kSetupLimitNs;
  std::vector<ClientMessage> dummy;

  auto roomOf = [&](int i) { return i - (first + i) % o.room; };  // index of the room's creator, local
  auto roomReady = [&](int i) {
    int c0 = roomOf(i);
    for (int k = 0; k < o.room; ++k)
      if (c0 + k < 0 || c0 + k >= count || clients[c0 + k].state < 3) return false;
    return true;
  };

  auto handle = [&](Client& c, int index, const ENetEvent& ev) {
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
      sendReliable(c.peer, up::Hello{kProtocolVersion, "load", "bot" + std::to_string(first + index), ""});
      pending[c.socket] = true;
      return;
    }
    if (ev.type != ENET_EVENT_TYPE_RECEIVE) return;
    std::span<const uint8_t> data{ev.packet->data, ev.packet->dataLength};
    auto message = decodeServerMessage(data);
    if (!message) return;
    if (auto* s = std::get_if<down::Streams>(&*message)) {
      for (const auto& u : s->updates) {
        if (u.data.size() < 16) continue;
        int64_t sent;
        uint32_t seq;
        std::memcpy(&sent, u.data.data(), 8);
        std::memcpy(&seq, u.data.data() + 8, 4);
        if (sent < startNs || sent >= endNs || startNs == 0) continue;
        int64_t latency = monoNs() - sent;
        ++result->received;
        result->maxNs = std::max(result->maxNs, latency);
        ++result->histogram[std::min<int64_t>(latency / kBucketNs, kBuckets - 1)];
        size_t from = static_cast<size_t>(s->sender);
        if (from < c.lastSeqFrom.size()) {
          if (seq <= c.lastSeqFrom[from]) ++result->outOfOrder;
          c.lastSeqFrom[from] = std::max(c.lastSeqFrom[from], seq);
        }
      }
    } else if (std::holds_alternative<down::Welcome>(*message)) {
      c.state = 1;
    } else if (auto* j = std::get_if<down::JoinedRoom>(&*message)) {
      c.actor = j->actor;
      c.view = j->actor * rooms::kViewIdsPerActor + 1;
      sendReliable(c.peer, up::Instantiate{c.view, "Player", Vec3(0), Quat(1, 0, 0, 0), false});
      pending[c.socket] = true;
      c.state = 3;
    } else if (std::holds_alternative<down::Refused>(*message)) {
      if (c.state == 2) c.state = 1;  // the room was not there yet: ask again
    }
  };

  for (;;) {
    int64_t now = monoNs();
    // Connect a few at a time, as phones would arrive, not all in one burst.
    for (int i = 0; i < count && connecting < 64; ++i) {
      Client& c = clients[i];
      if (c.peer) continue;
      c.peer = enet_host_connect(hosts[c.socket], &nodes[static_cast<size_t>(c.roomIndex) % nodes.size()], kChannelCount, 0);
      if (!c.peer) _exit(4);
      c.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
      pending[c.socket] = true;
      ++connecting;
    }
    for (int i = 0; i < count; ++i) {
      Client& c = clients[i];
      if (c.state == 1 && (c.creator || clients[roomOf(i)].state == 3)) {
        std::string name = "load-" + std::to_string(c.roomIndex);
        if (c.creator) {
          RoomSettings settings;
          settings.maxPlayers = o.room;
          sendReliable(c.peer, up::CreateRoom{name, settings, {}});
        } else {
          sendReliable(c.peer, up::JoinRoom{name, {}});
        }
        c.state = 2;
        pending[c.socket] = true;
      }
      if (startNs != 0 && c.state == 3 && now < endNs && now >= c.nextSendNs && roomReady(i)) {
        if (c.nextSendNs == 0) c.nextSendNs = startNs + c.phaseNs;
        if (now >= c.nextSendNs) {
          Bytes b = encode(ClientMessage(up::Streams{0, {{c.view, payload(now, ++c.seq, c.actor)}}}));
          enet_peer_send(c.peer, 1, enet_packet_create(b.data(), b.size(), 0));
          enet_host_flush(hosts[c.socket]);  // out now, as a phone sends its update in the frame it was written
          ++result->sent;
          result->expected += o.room - 1;
          c.nextSendNs += interval;
        }
      }
    }
    for (int h = 0; h < sockets; ++h) {
      // Only sockets with something to read or send, and each now and then for ENet's timers:
      // the driver's own system calls must not be what the run measures.
      bool due = (fds[h].revents & POLLIN) || pending[h] || now - lastService[h] > 10'000'000;
      if (!due) continue;
      pending[h] = false;
      lastService[h] = now;
      ENetEvent ev;
      int got = enet_host_service(hosts[h], &ev, 0);
      while (got > 0) {
        int index = static_cast<int>(reinterpret_cast<uintptr_t>(ev.peer->data));
        if (ev.type == ENET_EVENT_TYPE_CONNECT) --connecting;
        handle(clients[index], index, ev);
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        got = enet_host_check_events(hosts[h], &ev);
      }
    }
    if (!readySent) {
      int ready = 0;
      for (auto& c : clients) ready += c.state == 3 ? 1 : 0;
      if (ready == count || now > setupDeadline) {
        result->ready = ready;
        writeAll(readyFd, &result->ready, sizeof result->ready);
        readySent = true;
      }
    }
    if (readySent && startNs == 0 && fds[sockets].fd >= 0) {
      pollfd control{startFd, POLLIN, 0};
      if (poll(&control, 1, 0) > 0) {
        if (!readAll(startFd, &startNs, sizeof startNs)) _exit(5);
        endNs = startNs + static_cast<int64_t>(o.seconds) * 1'000'000'000;
      }
    }
    if (startNs != 0 && now >= endNs + kDrainNs) break;
    // Sleep until a socket has something or the next update is due (at most 1 ms).
    poll(fds.data(), sockets, 1);
  }
  writeAll(resultFd, result.get(), sizeof(LoadResult));
  for (auto* h : hosts) enet_host_destroy(h);
  _exit(0);
}

// ---- the driver --------------------------------------------------------------------------

struct ProcTimes {
  double cpuSeconds = 0;
  double rssMb = 0;
};

ProcTimes procTimes(pid_t pid) {
  ProcTimes t;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto close = line.rfind(')');
  if (close != std::string::npos) {
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    t.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) t.rssMb = std::stod(line.substr(6)) / 1024.0;
  return t;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&](int& out, int low, int high) {
      if (i + 1 >= argc) return false;
      out = std::atoi(argv[++i]);
      return out >= low && out <= high;
    };
    auto cores = [&](std::string& out) {
      cpu_set_t set;
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return coreRange(out, set);
    };
    bool ok = a == "--no-app-stats" ? (o.appStats = false, true)
              : a == "--unbatched"  ? (o.batched = false, true)
              : a == "--walk-all-peers" ? (o.duePeersOnly = false, true)
              : a == "--clients"    ? number(o.clients, 2, kMaxClients)
              : a == "--room"       ? number(o.room, 2, 16)
              : a == "--procs"      ? number(o.procs, 1, kMaxProcs)
              : a == "--seconds"    ? number(o.seconds, 1, kMaxSeconds)
              : a == "--threads"    ? number(o.threads, 1, 64)
              : a == "--repeat"     ? number(o.repeat, 1, kMaxRepeats)
              : a == "--server-cores" ? cores(o.serverCores)
              : a == "--load-cores" ? cores(o.loadCores)
              : a == "--nodes"      ? number(o.nodes, 1, kMaxNodes)
                                    : false;
    if (!ok) {
      std::fprintf(stderr, "bad option '%s'\nusage: %s [--clients 2-%d] [--room 2-16] [--procs 1-%d] [--seconds 1-%d] [--threads T] [--no-app-stats]\n"
                   "       [--repeat 1-%d] [--server-cores A-B] [--load-cores C-D] [--nodes 1-%d] [--unbatched] [--walk-all-peers]\n",
                   a.c_str(), argv[0], kMaxClients, kMaxProcs, kMaxSeconds, kMaxRepeats, kMaxNodes);
      return false;
    }
  }
  o.clients = std::max(o.room, o.clients / (o.room * o.procs) * o.room * o.procs);  // whole rooms per process
  return true;
}

double percentile(const std::vector<uint64_t>& histogram, uint64_t total, double q) {
  if (total == 0) return 0;
  uint64_t want = static_cast<uint64_t>(static_cast<double>(total) * q);
  uint64_t seen = 0;
  for (size_t b = 0; b < histogram.size(); ++b) {
    seen += histogram[b];
    if (seen > want) return static_cast<double>(b + 1) * kBucketNs / 1e6;
  }
  return static_cast<double>(histogram.size()) * kBucketNs / 1e6;
}

/// What one run showed, for the repeat summary.
struct RunOutcome {
  bool ran = false;
  double delivery = 0;  ///< per cent
  double p99Ms = 0;
  bool passed() const { return ran && delivery >= kCriterionDelivery && p99Ms <= kCriterionP99Ms; }
};

RunOutcome runOnce(const Options& o) {
  struct Node {
    pid_t pid;
    int portPipe[2], statsPipe[2];
  };
  std::vector<Node> nodes(static_cast<size_t>(o.nodes));
  std::vector<uint16_t> ports;
  auto endNodes = [&] {
    for (auto& node : nodes) {
      waitpid(node.pid, nullptr, 0);
      for (int fd : {node.portPipe[0], node.portPipe[1], node.statsPipe[0], node.statsPipe[1]}) close(fd);
    }
  };
  for (auto& node : nodes) {
    if (pipe(node.portPipe) != 0 || pipe(node.statsPipe) != 0) return {};
    node.pid = fork();
    if (node.pid == 0) serveProcess(o, static_cast<int>(&node - nodes.data()), node.portPipe[1], node.statsPipe[1]);
    uint16_t port = 0;
    readAll(node.portPipe[0], &port, sizeof port);
    if (port == 0) {
      std::fprintf(stderr, "a server did not start\n");
      for (auto& n : nodes)
        if (n.pid > 0) kill(n.pid, SIGTERM);
      endNodes();
      return {};
    }
    ports.push_back(port);
  }
  auto serverTimes = [&] {
    ProcTimes sum;
    for (auto& node : nodes) {
      ProcTimes t = procTimes(node.pid);
      sum.cpuSeconds += t.cpuSeconds;
      sum.rssMb += t.rssMb;
    }
    return sum;
  };

  struct Child {
    pid_t pid;
    int ready, start, result;
  };
  std::vector<Child> children;
  int perProc = o.clients / o.procs;
  for (int p = 0; p < o.procs; ++p) {
    int ready[2], start[2], result[2];
    if (pipe(ready) != 0 || pipe(start) != 0 || pipe(result) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) loadProcess(o, p * perProc, perProc, ports, ready[1], start[0], result[1]);
    close(ready[1]);
    close(start[0]);
    close(result[1]);
    children.push_back({pid, ready[0], start[1], result[0]});
  }
  int64_t ready = 0;
  for (auto& c : children) {
    int64_t n = 0;
    readAll(c.ready, &n, sizeof n);
    ready += n;
  }
  int64_t startNs = monoNs() + 1'000'000'000;
  for (auto& c : children) writeAll(c.start, &startNs, sizeof startNs);
  // Server CPU over the measured window.
  while (monoNs() < startNs) usleep(10'000);
  ProcTimes before = serverTimes();
  double machineLoad = 0;  // other work on the machine shows in the latencies: say how much
  if (std::ifstream loadavg("/proc/loadavg"); loadavg) loadavg >> machineLoad;
  while (monoNs() < startNs + static_cast<int64_t>(o.seconds) * 1'000'000'000) usleep(10'000);
  ProcTimes after = serverTimes();

  std::vector<uint64_t> histogram(kBuckets, 0);
  int64_t sent = 0, expected = 0, received = 0, outOfOrder = 0, maxNs = 0;
  auto r = std::make_unique<LoadResult>();
  for (auto& c : children) {
    if (!readAll(c.result, r.get(), sizeof(LoadResult))) {
      std::fprintf(stderr, "a load process ended without its result\n");
      continue;
    }
    sent += r->sent;
    expected += r->expected;
    received += r->received;
    outOfOrder += r->outOfOrder;
    maxNs = std::max(maxNs, r->maxNs);
    for (int b = 0; b < kBuckets; ++b) histogram[b] += r->histogram[b];
  }
  for (auto& c : children) waitpid(c.pid, nullptr, 0);
  rooms::ServerStats st;  // the nodes' counters added up
  bool haveStats = true;
  for (auto& node : nodes) {
    kill(node.pid, SIGTERM);
    rooms::ServerStats one;
    if (!readAll(node.statsPipe[0], &one, sizeof one)) {
      haveStats = false;
      continue;
    }
    st.messagesIn += one.messagesIn;
    st.messagesOut += one.messagesOut;
    st.wireBytesIn += one.wireBytesIn;
    st.wireBytesOut += one.wireBytesOut;
    st.datagramsOut += one.datagramsOut;
    st.socketSendCalls += one.socketSendCalls;
    st.socketReceiveDrops += one.socketReceiveDrops;
    st.sendsDropped += one.sendsDropped;
  }
  endNodes();

  for (auto& c : children) {
    close(c.ready);
    close(c.start);
    close(c.result);
  }

  double cpu = (after.cpuSeconds - before.cpuSeconds) / o.seconds * 100.0;
  auto total = static_cast<uint64_t>(received);
  RunOutcome outcome{true, expected ? 100.0 * static_cast<double>(received) / static_cast<double>(expected) : 0.0,
                     percentile(histogram, total, 0.99)};
  double updatesIn = std::max<double>(1.0, static_cast<double>(st.messagesIn));
  std::printf(
      "clients=%d room=%d procs=%d nodes=%d threads=%d batched=%s due_peers_only=%s app_stats=%s seconds=%d ready=%lld delivery=%.3f%% p50=%.2fms p99=%.2fms "
      "max=%.1fms out_of_order=%lld server_cpu=%.0f%% server_rss=%.0fMB wire_in_per_msg=%.0fB wire_out_per_delivery=%.0fB "
      "datagrams_out=%lld datagrams_per_send_call=%.1f socket_drops=%lld sends_dropped=%lld cpu_per_delivery=%.2fus rss_per_client=%.2fKB load_avg=%.1f/%ld%s\n",
      o.clients, o.room, o.procs, o.nodes, o.threadsPerNode() * o.nodes, o.batched ? "yes" : "no", o.duePeersOnly ? "yes" : "no",
      o.appStats ? "on" : "off", o.seconds, static_cast<long long>(ready),
      outcome.delivery, percentile(histogram, total, 0.5), outcome.p99Ms, static_cast<double>(maxNs) / 1e6, static_cast<long long>(outOfOrder), cpu,
      after.rssMb, static_cast<double>(st.wireBytesIn) / updatesIn,
      static_cast<double>(st.wireBytesOut) / std::max<double>(1.0, static_cast<double>(st.messagesOut)),
      static_cast<long long>(st.datagramsOut),
      static_cast<double>(st.datagramsOut) / std::max<double>(1.0, static_cast<double>(st.socketSendCalls)),
      static_cast<long long>(st.socketReceiveDrops),
      static_cast<long long>(st.sendsDropped),
      (after.cpuSeconds - before.cpuSeconds) * 1e6 / std::max<double>(1.0, static_cast<double>(received)),
      after.rssMb * 1024.0 / o.clients, machineLoad, sysconf(_SC_NPROCESSORS_ONLN), haveStats ? "" : " (no server stats)");
  std::fflush(stdout);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;
  signal(SIGPIPE, SIG_IGN);
  std::vector<RunOutcome> runs;
  for (int r = 0; r < o.repeat; ++r) runs.push_back(runOnce(o));
  if (std::none_of(runs.begin(), runs.end(), [](const RunOutcome& r) { return r.ran; })) return 1;
  if (o.repeat > 1) {
    int passed = static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const RunOutcome& r) { return r.passed(); }));
    std::printf("repeat=%d passed=%d/%d (delivery>=%.1f%% and p99<=%.1fms) p99_per_run=", o.repeat, passed, o.repeat,
                kCriterionDelivery, kCriterionP99Ms);
    for (size_t r = 0; r < runs.size(); ++r) std::printf("%s%.2f%s", r ? "," : "", runs[r].p99Ms, runs[r].ran ? "" : "(failed)");
    std::printf("ms\n");
  }
  return 0;
}
