// tarrow-backend: the account backend server, and its operator commands (`admin …`).
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <pthread.h>

#include "platform/crypto/IdentityTicket.h"
#include "platform/engine/Config.h"
#include "server/backend/AdminCli.h"
#include "server/backend/BackendServer.h"

using namespace tarrow;
using namespace tarrow::backend;

namespace {

// kUsage is for arguments that do not parse or have the wrong form, kFailure for a secret file,
// store or listener that could not be opened.
constexpr int kDone = 0, kFailure = 1, kUsage = 2;

}  // namespace

// The configuration fills the settings first and the flags then overwrite them, so a flag given on
// the command line wins.
int main(int argc, char** argv) {
  Config config = Config::defaults();
  for (const auto& name : config.unknownEnvironment())
    std::cerr << "tarrow-backend: warning: " << name << " names no setting and is ignored\n";
  BackendSettings settings = BackendSettings::fromConfig(config);
  // Decided before the option parser exists, so "admin" must be the first argument. The server's
  // own flags are not parsed on this path, and the database handed over is the configured one.
  if (argc > 1 && std::string(argv[1]) == "admin")
    return AdminCli(std::cout, std::cerr).run(std::vector<std::string>(argv + 2, argv + argc), settings.database);

  CLI::App app{"The Tarrow account backend: the game's script endpoints over HTTP.", "tarrow-backend"};
  app.add_option("--listen", settings.listen, "HOST:PORT to listen on")->capture_default_str();
  app.add_option("--db", settings.database, "database: sqlite:PATH or postgresql://USER@HOST:PORT/DB")
      ->capture_default_str();
  app.add_option("--https", settings.httpsListen,
                 "HOST:PORT of an HTTPS listener as well (needs https.certificate and https.privateKey)");
  app.add_option("--base-path", settings.basePath, "URL path of the endpoints, ending in /seg/cod/")
      ->capture_default_str();
  app.add_option("--redis", settings.redisUrl, "redis://HOST:PORT/N shared with the other backend processes of the deployment");
  app.add_option("--metrics", settings.metricsListen, "HOST:PORT serving GET /metrics (Prometheus text)");
  std::string secretFile;
  app.add_option("--ticket-secret-file", secretFile,
                 "file holding the identity ticket secret shared with the room server (else identity.ticketSecret)");
  app.footer("Operator commands: tarrow-backend admin --help");
  try {
    // Parsing writes straight into the settings bound above. CallForHelp derives from ParseError,
    // so it has to be caught first, or asking for help would end as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kDone;
  } catch (const CLI::ParseError& e) {
    std::cerr << e.what() << "\nrun with --help for the options\n";
    return kUsage;
  }
  // The file's content replaces a configured secret. An unreadable file ends the start instead of
  // falling back to the configured value.
  if (!secretFile.empty()) {
    auto secret = readSecretFile(secretFile);
    if (!secret) {
      std::cerr << "cannot read the ticket secret from " << secretFile << "\n";
      return kFailure;
    }
    settings.ticketSecret = *secret;
  }
  std::string host;
  int port = 0;
  if (!BackendServer::splitListen(settings.listen, host, port)) {
    std::cerr << "--listen wants HOST:PORT, got " << settings.listen << "\n";
    return kUsage;
  }

  if (!BackendServer::validBasePath(settings.basePath)) {
    std::cerr << "--base-path must start with \"/\" and end in \"/seg/cod/\"\n";
    return kUsage;
  }

  // Block the stop signals in every thread; the main thread alone waits for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so it must be set before the store and the server can create
  // any. A thread with the signals unblocked could receive one, and the default action would end
  // the process without reaching stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed raises SIGPIPE, which by default ends the process;
  // ignored, the write just fails with an error.
  std::signal(SIGPIPE, SIG_IGN);

  settings.databaseOptions.commitStats = std::make_shared<CommitStats>();  // counted into the metrics
  auto opened = BackendStore::open(settings.database, settings.workerThreads(), {}, settings.databaseOptions);
  if (!opened.store) {
    std::cerr << "tarrow-backend: " << opened.error << "\n";
    return kFailure;
  }
  BackendServer server(opened.store, settings, {}, true);
  auto started = server.start(host, port);
  if (!started.error.empty()) {
    std::cerr << "tarrow-backend: " << started.error << "\n";
    return kFailure;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  // The set holds just these two signals, so whatever is not SIGINT is SIGTERM.
  server.log().info(std::string("received ") + (received == SIGINT ? "SIGINT" : "SIGTERM") + ", shutting down");
  server.stop();
  return kDone;
}
