/*
 * Runs the same room tests over a simulated server, a real ENet server in this process, or several
 * ENet nodes that share a Redis directory. A test gets its clients from add or connect, then
 * drives them with runUntil and runFor, which step the Apps on the test's own thread. The ENet
 * servers run in the background meanwhile, so real time has to pass between steps. Servers start
 * before an App is added, because the App's configuration takes the server's address, and the ENet
 * networks destroy their Apps before they stop the servers.
 */
#include "TestNetwork.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "server/rooms/EnetRoomHost.h"
#include "server/rooms/RoomDirectory.h"
#include "server/rooms/Simulation.h"

namespace tarrow::rooms::test {

// The recorder is made before the client connects, so it is there for the first notification. Each
// one sits behind a unique_ptr: the Client holds a reference to it, which must stay valid when
// recorders_ grows.
Client TestNetwork::add(const std::string& name) {
  App& app = addApp(name);
  registerKit(app);
  auto& room = app.shared<net::RoomClient>();
  room.setNickname(name);
  room.setUserId(name + "-id");
  recorders_.push_back(std::make_unique<Recorder>(room));
  return Client{app, room, *recorders_.back()};
}

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. After a
// failure the caller still gets the Client, only not connected.
Client TestNetwork::connect(const std::string& name) {
  Client c = add(name);
  EXPECT_TRUE(c.room.connectUsingSettings());
  EXPECT_TRUE(runUntil([&] { return c.room.state() == net::ClientState::ConnectedToMasterServer; })) << name;
  return c;
}

ServerLimits testLimits() {
  ServerLimits l;
  l.appStatsIntervalMs = 200;
  l.lobbyUpdateIntervalMs = 100;
  return l;
}

namespace {

class LoopbackNetwork : public TestNetwork {
 public:
  explicit LoopbackNetwork(ServerLimits limits) : sim_(SimulationOptions{.latencySeconds = 0.005, .limits = std::move(limits)}) {}
  std::string name() const override { return "Loopback"; }
  App& addApp(const std::string& device) override { return sim_.addApp(device); }
  bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) override {
    return sim_.runUntil(condition, timeoutSeconds);
  }
  void runFor(double seconds) override { sim_.runFor(seconds); }
  void restartServer() override {
    sim_.host().stop();
    sim_.host().start();
  }
  void stopServer() override { sim_.host().stop(); }

 private:
  Simulation sim_;
};

class EnetNetwork : public TestNetwork {
 public:
  EnetNetwork(ServerLimits limits, int threads) : limits_(std::move(limits)), serverLog_("rooms"), threads_(threads) {
    // Port 0 lets the OS choose a free port, so test processes running side by side do not
    // collide; addApp then reads the real address from the host. The members startServer uses are
    // already initialised here.
    startServer("127.0.0.1:0");
  }
  ~EnetNetwork() override {
    // The clients go first, while the server is still running.
    apps_.clear();
    if (host_) host_->stop();
  }

  std::string name() const override { return threads_ > 1 ? "EnetSharded" : "Enet"; }
  std::vector<int> connectionsPerShard() const override { return host_->connectionsPerShard(); }

  App& addApp(const std::string& device) override {
    AppOptions o;
    o.device = device;
    // The server runs on its own thread against the wall clock, so the App's time must be real as
    // well.
    o.time = TimeMode::Real;
    o.framesPerSecond = 240;
    o.config.set("rooms.region.sa", host_->address());
    apps_.push_back(std::make_unique<App>(std::move(o)));
    return *apps_.back();
  }

  // The condition is tested before the first step, so one that already holds succeeds without
  // stepping. It is also tested once more after the step that crosses the deadline, before the
  // time-out counts.
  bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) override {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      stepAll();
    }
    return true;
  }

  void runFor(double seconds) override {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) stepAll();
  }

  void restartServer() override {
    // Copied before the host is destroyed. Apps made earlier keep this address in their
    // configuration, so the new server has to come back on the same port, which the old host must
    // have given up by then.
    std::string address = host_->address();
    host_->stop();
    host_.reset();
    startServer(address);
  }
  void stopServer() override {
    // Stopping blocks while the goodbye is acknowledged, so the clients step meanwhile.
    std::thread stopper([this] { host_->stop(); });
    // If stopping takes longer than these 1.2 seconds, join waits for the rest with no client
    // stepping.
    runFor(1.2);
    stopper.join();
  }

 private:
  void startServer(const std::string& address) {
    host_ = std::make_unique<EnetRoomHost>(EnetHostOptions{address, limits_, threads_}, serverLog_);
    // A failed ASSERT leaves only this function: the caller carries on, with a host that was never
    // put in the background.
    ASSERT_TRUE(host_->start());
    host_->runInBackground();
  }
  void stepAll() {
    for (auto& a : apps_) a->step();
    // The server thread needs a moment; a short sleep keeps two CI cores from spinning.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  ServerLimits limits_;
  Log serverLog_;
  int threads_ = 1;
  std::unique_ptr<EnetRoomHost> host_;
  std::vector<std::unique_ptr<App>> apps_;
};

}  // namespace

std::string testRedisUrl(int db) {
  const char* url = std::getenv("TARROW_TEST_REDIS");
  if (!url || !*url) return {};
  std::string base = url;
  if (auto slash = base.rfind('/'); slash != std::string::npos && slash > std::string("redis://").size()) base.resize(slash);
  return base + "/" + std::to_string(db);
}

std::string uniqueRegion(const std::string& test) {
  // The process id separates test programs and the counter separates calls within one, as in
  // t4321-region-1.
  static int made = 0;
  return fmt::format("t{}-{}-{}", getpid(), test, ++made);
}

// The name is copied, not moved, because both logs are still built from the parameter afterwards.
RegionNode::RegionNode(std::string name, std::string region, std::string redisUrl, ServerLimits limits)
    : name(name), region(std::move(region)), redisUrl(std::move(redisUrl)), limits(std::move(limits)), log("rooms-" + name),
      directoryLog("directory-" + name) {}

void RegionNode::start(const std::string& listen) {
  // The host starts first because the directory publishes its address, and the port is unknown
  // until then. It serves in the background only after the directory is up, so clients do not meet
  // a node outside its region.
  host = std::make_unique<EnetRoomHost>(EnetHostOptions{listen, limits, 1}, log);
  ASSERT_TRUE(host->start());
  DirectoryOptions d{.url = redisUrl, .region = region, .node = name, .publicAddress = host->address(),
                     .heartbeatMs = 200, .nodeTtlMs = 1000, .viewRefreshMs = 50};
  std::string error;
  directory = RoomDirectory::create(d, directoryLog, error);
  ASSERT_TRUE(directory) << error;
  host->joinRegion(directory.get());
  // The directory's callback keeps this bare pointer, so stop() must stop the directory before it
  // destroys the host.
  EnetRoomHost* h = host.get();
  directory->start([h] { h->wakeCore(); });
  ASSERT_TRUE(directory->waitUntilUp(std::chrono::seconds(5))) << "no Redis at " << d.url;
  host->runInBackground();
}

void RegionNode::stop() {
  // As the program does: the region forgets the node, then its clients hear it shut down.
  if (directory) directory->stop();
  if (host) host->stop();
  // The host was handed a pointer to the directory, so it is destroyed first. The null checks
  // above let stop() run again from the destructor.
  host.reset();
  directory.reset();
}

RegionNetwork::RegionNetwork(ServerLimits limits, std::string redisUrl, int nodes)
    : limits_(std::move(limits)), region_(uniqueRegion("region")) {
  for (int i = 0; i < nodes; ++i)
    nodes_.push_back(std::make_unique<RegionNode>(std::string(1, static_cast<char>('a' + i)), region_, redisUrl, limits_));
  for (auto& n : nodes_) n->start();
}

RegionNetwork::~RegionNetwork() {
  apps_.clear();
  for (auto& n : nodes_) n->stop();
}

App& RegionNetwork::addApp(const std::string& device) {
  AppOptions o;
  o.device = device;
  o.time = TimeMode::Real;
  o.framesPerSecond = 240;
  o.config.set("rooms.region.sa", nodes_[nextNode_ % nodes_.size()]->address());
  ++nextNode_;
  apps_.push_back(std::make_unique<App>(std::move(o)));
  return *apps_.back();
}

Client RegionNetwork::connectTo(size_t node, const std::string& name) {
  // Later plain connects go on from here: with two nodes, connectTo(1) is followed by index 2,
  // which wraps to node 0.
  nextNode_ = node;
  return connect(name);
}

bool RegionNetwork::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    stepAll();
  }
  return true;
}

void RegionNetwork::runFor(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) stepAll();
}

void RegionNetwork::restartServer() {
  for (auto& n : nodes_) {
    // Read before stop(), which destroys the host that address() asks.
    std::string address = n->address();
    n->stop();
    n->start(address);
  }
}

void RegionNetwork::stopServer() {
  // One thread stops the nodes in turn while the clients keep stepping. Afterwards the nodes have
  // no host, so addApp and restartServer must not follow.
  std::thread stopper([this] {
    for (auto& n : nodes_) n->stop();
  });
  runFor(1.2);
  stopper.join();
}

void RegionNetwork::stepAll() {
  for (auto& a : apps_) a->step();
  std::this_thread::sleep_for(std::chrono::microseconds(300));
}

std::unique_ptr<TestNetwork> makeRegionNetwork(ServerLimits limits) {
  return std::make_unique<RegionNetwork>(std::move(limits), testRedisUrl(5));
}

std::unique_ptr<TestNetwork> makeLoopbackNetwork(ServerLimits limits) { return std::make_unique<LoopbackNetwork>(std::move(limits)); }
std::unique_ptr<TestNetwork> makeEnetNetwork(ServerLimits limits, int threads) {
  return std::make_unique<EnetNetwork>(std::move(limits), threads);
}

}  // namespace tarrow::rooms::test
