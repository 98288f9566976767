#pragma once
// The same room-service tests over two transports: loopback on virtual time, and ENet on
// 127.0.0.1 against an in-process server. Each client is an App with its room client
// connected to the network's server, the test prefab and scenes registered, and a
// recorder of every notification.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "RoomTestKit.h"
#include "server/rooms/EnetRoomHost.h"
#include "server/rooms/RoomDirectory.h"
#include "server/rooms/ServerLimits.h"

namespace tarrow::rooms::test {

struct Client {
  App& app;
  net::RoomClient& room;
  Recorder& events;
};

class TestNetwork {
 public:
  virtual ~TestNetwork() = default;
  virtual std::string name() const = 0;
  /// A fresh App whose room client reaches this network's server (not yet connected).
  virtual App& addApp(const std::string& device) = 0;
  /// Steps every App until the condition holds; false after the time-out (seconds).
  virtual bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0) = 0;
  /// Lets time pass with every App stepping.
  virtual void runFor(double seconds) = 0;
  /// The server goes away (clients lose their connections) and comes back empty.
  virtual void restartServer() = 0;
  /// The server shuts down (saying goodbye) and stays down.
  virtual void stopServer() = 0;
  /// Connections on each transport shard of the server (empty: the transport has none).
  virtual std::vector<int> connectionsPerShard() const { return {}; }

  /// addApp, registers the kit, connects under the name and waits until ready.
  Client connect(const std::string& name);
  Client add(const std::string& name);

 private:
  std::vector<std::unique_ptr<Recorder>> recorders_;
};

/// Quick periodic pushes, so waiting for the lobby list or the player count stays short.
ServerLimits testLimits();
std::unique_ptr<TestNetwork> makeLoopbackNetwork(ServerLimits limits = testLimits());
/// ENet on 127.0.0.1; with threads > 1 the server shards its connections over that many hosts.
std::unique_ptr<TestNetwork> makeEnetNetwork(ServerLimits limits = testLimits(), int threads = 1);

/// The private Redis of the test run (TARROW_TEST_REDIS) with database `db` (5-9 are the room
/// directory's, apart from the backend's); empty when the run has none.
std::string testRedisUrl(int db);
/// A region name no other test process uses, so tests sharing one Redis never meet.
std::string uniqueRegion(const std::string& test);

/// One node of a region in this process: an ENet host and its directory in the test Redis,
/// with a quick heartbeat (a registration lapses after a second).
struct RegionNode {
  RegionNode(std::string name, std::string region, std::string redisUrl, ServerLimits limits);
  ~RegionNode() { stop(); }
  /// Serves (on the address, or a port the OS picks) once registered; a test failure if not.
  void start(const std::string& address = "127.0.0.1:0");
  void stop();
  std::string address() const { return host->address(); }

  std::string name, region, redisUrl;
  ServerLimits limits;
  Log log, directoryLog;
  std::unique_ptr<RoomDirectory> directory;
  std::unique_ptr<EnetRoomHost> host;
};

/// Nodes of one region over ENet sharing a directory in the test run's Redis. Clients connect
/// to the nodes in turn (the first to A, the next to B, …) unless a test names the node.
class RegionNetwork : public TestNetwork {
 public:
  RegionNetwork(ServerLimits limits, std::string redisUrl, int nodes = 2);
  ~RegionNetwork() override;
  std::string name() const override { return "Region"; }
  App& addApp(const std::string& device) override;
  bool runUntil(const std::function<bool()>& condition, double timeoutSeconds) override;
  void runFor(double seconds) override;
  void restartServer() override;
  void stopServer() override;

  RegionNode& node(size_t i) { return *nodes_.at(i); }
  const std::string& region() const { return region_; }
  /// connect(name), to the given node.
  Client connectTo(size_t node, const std::string& name);

 private:
  void stepAll();
  ServerLimits limits_;
  std::string region_;
  std::vector<std::unique_ptr<RegionNode>> nodes_;
  std::vector<std::unique_ptr<App>> apps_;
  size_t nextNode_ = 0;
};

/// A region of two nodes in the test run's Redis (database 5). Needs testRedisUrl.
std::unique_ptr<TestNetwork> makeRegionNetwork(ServerLimits limits = testLimits());

}  // namespace tarrow::rooms::test
