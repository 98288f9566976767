// tarrow-rooms: the realtime room server of one region.
#include <csignal>
#include <algorithm>
#include <cstdio>
#include <thread>

#include <CLI/CLI.hpp>

#include "platform/crypto/IdentityTicket.h"
#include "platform/engine/Config.h"
#include "platform/engine/Log.h"
#include "server/rooms/EnetRoomHost.h"
#include "server/rooms/MetricsEndpoint.h"
#include "server/rooms/RoomDirectory.h"

using namespace tarrow;

// Exits with 0 after a signal or a help request, 1 when the secret file, the room host or the
// metrics endpoint fails, and 2 for bad arguments or a directory that cannot be created.
int main(int argc, char** argv) {
  CLI::App cli{"tarrow-rooms: the realtime room server of one region"};
  std::string listen = "127.0.0.1:5055";
  std::string region = "sa";
  std::string metrics = "127.0.0.1:9105";
  int maxClients = 0;
  // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1; a
  // 64-core machine gets 16 unless the option asks for more.
  int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  std::string secretFile;
  rooms::DirectoryOptions directory;
  cli.add_option("--listen", listen, "UDP address to serve (host:port)")->capture_default_str();
  cli.add_option("--region", region, "region code this server serves")->capture_default_str();
  cli.add_option("--metrics", metrics, "HTTP address of the Prometheus metrics (empty: none)")->capture_default_str();
  cli.add_option("--max-clients", maxClients, "most connections at once (default from config)")->check(CLI::Range(1, 64 * 4000));
  cli.add_option("--threads", threads, "transport threads sharing the port (default: one per core, at most 16)")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  cli.add_option("--ticket-secret-file", secretFile,
                 "file holding the identity ticket secret shared with the backend (else identity.ticketSecret; none: open)");
  auto* directoryFlag = cli.add_option("--directory", directory.url,
                                      "redis://HOST:PORT/N of the region's directory shared with the other nodes (none: a single server)");
  cli.add_option("--node", directory.node, "this node's name in the region (with --directory)")->needs(directoryFlag);
  cli.add_option("--public", directory.publicAddress, "HOST:PORT clients reach this node at (with --directory)")->needs(directoryFlag);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // cli.exit prints the message and gives 0 for help; every other parser code becomes 2.
    int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }

  Log log("rooms");
  log.setEcho(true);
  log.setCapacity(1000);
  Config config = Config::defaults();
  for (const auto& name : config.unknownEnvironment()) log.warningf("{} names no setting and is ignored", name);
  rooms::EnetHostOptions options;
  options.listen = listen;
  options.limits = rooms::ServerLimits::fromConfig(config);
  // Zero means the option was not given, since its range starts at 1, so the configured limit
  // stays.
  if (maxClients > 0) options.limits.maxClients = maxClients;
  options.threads = threads;
  // With 4 threads the warning starts above 16,000 clients; the server still runs.
  if (options.limits.maxClients > threads * 4000)
    log.warningf("{} clients over {} transport threads: one thread carries about 4,000 at most", options.limits.maxClients, threads);
  if (!secretFile.empty()) {
    // A file named but unreadable ends the start instead of falling back to the configured secret.
    auto secret = readSecretFile(secretFile);
    if (!secret) {
      log.errorf("cannot read the ticket secret from '{}'", secretFile);
      return 1;
    }
    options.limits.ticketSecret = *secret;
  }

  // Signals are taken by a waiting thread below, not by a handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads inherit the mask of the thread that creates them, so this comes before the host and
  // directory start. A thread left with these signals unblocked could take one with its default
  // action, ending the process without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // Declared ahead of regionDirectory, which uses it, because locals are destroyed in reverse
  // order.
  Log directoryLog("directory");  // written from the directory's own thread
  directoryLog.setEcho(true);
  directoryLog.setCapacity(1000);
  std::unique_ptr<rooms::RoomDirectory> regionDirectory;
  if (!directory.url.empty()) {
    directory.region = region;
    std::string error;
    regionDirectory = rooms::RoomDirectory::create(directory, directoryLog, error);
    if (!regionDirectory) {
      log.error(error);
      return 2;
    }
  }

  rooms::EnetRoomHost host(options, log);
  if (!host.start()) return 1;
  if (regionDirectory) {
    // The host gets a plain pointer; ownership stays with regionDirectory, which is declared
    // earlier and so outlives the host.
    host.joinRegion(regionDirectory.get());
    regionDirectory->start([&host] { host.wakeCore(); });
    // The wait is bounded, and running out of time only logs a warning, so an unreachable
    // directory delays the start but does not prevent it.
    if (!regionDirectory->waitUntilUp(std::chrono::seconds(2)))
      log.warningf("the region's directory at {} does not answer yet; serving alone until it does", directory.url);
    else
      log.infof("node '{}' of the region, clients sent here at {}", directory.node, directory.publicAddress);
  }
  // The callback holds the host and the directory by reference, so the endpoint is declared after
  // both. Without a directory, that part of the stats stays as the host filled it.
  rooms::MetricsEndpoint endpoint([&host, &regionDirectory] {
    rooms::ServerStats s = host.stats();
    if (regionDirectory) s.directory = regionDirectory->stats();
    return s;
  }, region);
  if (!metrics.empty() && !endpoint.start(metrics)) {
    log.errorf("cannot serve metrics on '{}'", metrics);
    host.stop();
    return 1;
  }
  if (!metrics.empty()) log.infof("metrics on http://{}:{}/metrics", metrics.substr(0, metrics.rfind(':')), endpoint.port());
  log.infof("region '{}', at most {} clients", region, options.limits.maxClients);
  host.runInBackground();

  int received = 0;
  // A signal that arrived during the start has stayed pending since it was blocked, and is
  // returned here at once.
  sigwait(&signals, &received);
  log.infof("signal {}: shutting down", received);
  // Metrics stop first because their callback reads both the directory and the host, which are
  // stopped next.
  endpoint.stop();
  // The region forgets this node at once; its clients then hear the server is shutting down.
  if (regionDirectory) regionDirectory->stop();
  host.stop();
  return 0;
}
