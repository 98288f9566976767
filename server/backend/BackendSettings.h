#pragma once
// Tuning of the backend server, read from config/backend.json ("backendServer.*", each key
// overridable from the environment as TARROW_BACKENDSERVER_…) and then from the command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Config.h"
#include "server/backend/Database.h"
#include "server/backend/HttpServer.h"
#include "server/backend/MailSender.h"
#include "server/backend/RateLimiter.h"
#include "server/backend/UploadRules.h"

namespace tarrow::backend {

struct BackendSettings {
  std::string listen = "127.0.0.1:8080";   ///< HOST:PORT; port 0 lets the system choose
  std::string database = "sqlite:var/backend.db";
  std::string basePath = "/seg/cod/";      ///< must end in "/seg/cod/"
  size_t threads = 0;                      ///< request threads and database connections; 0: see workerThreads()
  size_t queueDepth = 1024;                ///< requests waiting for a request thread; more get 503
  int rankingSize = 100;                   ///< rows answered by the ranking
  double rankingCacheSeconds = 1;          ///< longest a cached ranking answer is kept
  DatabaseOptions databaseOptions;         ///< SQLite durability
  int mailboxSize = 50;                    ///< newest messages answered by the mailbox
  HttpLimits http;                         ///< what one client may make the server hold or wait for
  std::string httpsListen;                 ///< HOST:PORT of an HTTPS listener as well; empty: none
  std::string redisUrl;                    ///< redis://HOST:PORT/N shared by the processes of one deployment; empty: none
  std::string metricsListen;               ///< HOST:PORT serving GET /metrics (Prometheus text); empty: none
  TlsFiles https;                          ///< its certificate chain and private key (PEM)
  RateLimiter::Limits lookups;
  /// Peers whose X-Forwarded-For names the client (a reverse proxy in front); anyone else's
  /// header is ignored, so a client cannot pick the address it is limited under.
  std::vector<std::string> trustedProxies;
  /// Recovery-mail requests an address may make at once, and one more per this many seconds.
  RateLimiter::Limits recoveryRequests{5, 60, 0};
  int64_t recoveryMailIntervalSeconds = 300;  ///< least time between two recovery mails to one address
  int64_t outboxKeepSeconds = 7 * 86400;      ///< outbox rows older than this are dropped
  SmtpSettings smtp;
  UploadRules uploads;                      ///< what a profile upload may carry ("uploads.*")
  FreeSpinRules freeSpins;                  ///< "freeSpins", "freeSpinCooldownSeconds"
  int32_t nicknameCardGems = 250;           ///< the nickname card's price: the shop's own "economy.shop.tradeNick"
  int64_t ledgerKeepSeconds = 180 * 86400;  ///< ledger rows older than this are dropped; 0 keeps all
  /// Signs the room service's identity tickets ("identity.ticketSecret", shared with the
  /// room server); empty: no tickets are issued.
  std::string ticketSecret;
  int64_t ticketLifetimeSeconds = 900;  ///< "identity.ticketLifetimeSeconds"

  /// `threads` with 0 resolved: one per core, and on SQLite at least kSqliteRequestThreads.
  size_t workerThreads() const;
  /// A request thread waits in its write until the commit holding it is on disk, so on SQLite,
  /// whose writes share commits, the request threads bound how many writes one commit holds.
  static constexpr size_t kSqliteRequestThreads = 64;

  /// The defaults above, overridden by the "backendServer.*" keys present in the config.
  static BackendSettings fromConfig(const Config& config);
};

}  // namespace tarrow::backend
