/*
 * Builds the settings from the loaded configuration by starting at the struct's defaults and
 * overwriting a field only when its key is present and, for a number, parses completely. Small
 * lookup helpers do this for the keys under "backendServer."; the nickname card's price and the
 * ticket settings come from the "economy." and "identity." keys and are parsed by hand.
 * workerThreads() works out the thread count when it is called, from the values that threads and
 * database hold at that moment.
 */
#include "server/backend/BackendSettings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <thread>

namespace tarrow::backend {

namespace {

/// Addresses from a JSON array text or a comma- or space-separated list.
std::vector<std::string> addressList(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  // The added comma flushes the last entry, so no second push is needed after the loop. Brackets,
  // quotes and blanks are separators too, so ["a", "b"] and a, b both give a and b, and empty
  // pieces are dropped.
  for (char c : text + ",") {
    if (c == ',' || c == ' ' || c == '\t' || c == '[' || c == ']' || c == '"') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

}  // namespace

BackendSettings BackendSettings::fromConfig(const Config& config) {
  BackendSettings s;
  // A key that is present but empty does replace the default here, which is how an optional
  // listener is switched off.
  auto text = [&](const char* key, std::string& into) {
    if (auto v = config.find(std::string("backendServer.") + key)) into = *v;
  };
  auto number = [&](const char* key, auto& into) {
    // An empty value counts as absent for numbers, so the default stays.
    if (auto v = config.find(std::string("backendServer.") + key); v && !v->empty()) {
      char* end = nullptr;
      // Numbers are read as doubles and then cast to the field's own type: "1.5" stays 1.5 in a
      // double and becomes 1 in an integer. Trailing text or a negative value, such as "10x" or
      // "-1", leaves the default without an error.
      double n = std::strtod(v->c_str(), &end);
      if (end && *end == '\0' && n >= 0) into = static_cast<std::decay_t<decltype(into)>>(n);
    }
  };
  text("listen", s.listen);
  text("db", s.database);
  text("basePath", s.basePath);
  number("threads", s.threads);
  number("rankingSize", s.rankingSize);
  number("rankingCacheSeconds", s.rankingCacheSeconds);
  text("sqliteSynchronous", s.databaseOptions.sqliteSynchronous);
  number("mailboxSize", s.mailboxSize);
  number("queueDepth", s.queueDepth);
  number("maxBodyBytes", s.http.bodyBytes);
  number("maxFieldBytes", s.http.fieldBytes);
  number("http.headerBytes", s.http.headerBytes);
  number("http.headerCount", s.http.headerCount);
  number("http.fieldCount", s.http.fieldCount);
  number("http.headerSeconds", s.http.headerSeconds);
  number("http.bodySeconds", s.http.bodySeconds);
  number("http.idleSeconds", s.http.idleSeconds);
  number("http.writeSeconds", s.http.writeSeconds);
  number("http.connections", s.http.connections);
  number("http.connectionsPerAddress", s.http.connectionsPerAddress);
  number("http.drainBytes", s.http.drainBytes);
  number("http.networkThreads", s.http.networkThreads);
  number("http.stopSeconds", s.http.stopSeconds);
  number("lookupBurst", s.lookups.burst);
  number("lookupRefillSeconds", s.lookups.refillSeconds);
  text("https.listen", s.httpsListen);
  text("metrics", s.metricsListen);
  text("redis", s.redisUrl);
  text("https.certificate", s.https.certificate);
  text("https.privateKey", s.https.privateKey);
  number("lookupKnownCodeSeconds", s.lookups.knownCodeSeconds);
  number("recoveryRequestBurst", s.recoveryRequests.burst);
  number("recoveryRequestRefillSeconds", s.recoveryRequests.refillSeconds);
  number("recoveryMailIntervalSeconds", s.recoveryMailIntervalSeconds);
  number("outboxKeepSeconds", s.outboxKeepSeconds);
  number("uploads.mostLevel", s.uploads.mostLevel);
  number("uploads.mostExp", s.uploads.mostExp);
  number("uploads.mostCoinsPerUpload", s.uploads.mostCoinsPerUpload);
  number("uploads.mostGemsPerUpload", s.uploads.mostGemsPerUpload);
  const std::pair<const char*, UploadRules::Pace*> paces[] = {{"coins", &s.uploads.coins},
                                                              {"gems", &s.uploads.gems},
                                                              {"trophies", &s.uploads.trophies},
                                                              {"level", &s.uploads.level},
                                                              {"cards", &s.uploads.cards}};
  // Each name yields two keys, for example uploads.coinsBurst and uploads.coinsPerHour.
  for (auto [name, pace] : paces) {
    number((std::string("uploads.") + name + "Burst").c_str(), pace->burst);
    number((std::string("uploads.") + name + "PerHour").c_str(), pace->perHour);
  }
  number("ledgerKeepSeconds", s.ledgerKeepSeconds);
  number("freeSpins", s.freeSpins.spins);
  number("freeSpinCooldownSeconds", s.freeSpins.cooldownSeconds);
  if (auto v = config.find("economy.shop.tradeNick")) {
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    if (end && *end == '\0' && n >= 0 && n <= INT32_MAX) s.nicknameCardGems = static_cast<int32_t>(n);
  }
  // The configured list replaces the default as a whole.
  if (auto v = config.find("backendServer.trustedProxies")) s.trustedProxies = addressList(*v);
  text("smtp.url", s.smtp.url);
  text("smtp.from", s.smtp.from);
  text("smtp.user", s.smtp.user);
  text("smtp.password", s.smtp.password);
  // The spelling is exact: "TRUE" or "yes" switches it off.
  if (auto v = config.find("backendServer.smtp.allowPlainText")) s.smtp.allowPlainText = *v == "true" || *v == "1";
  if (auto v = config.find("identity.ticketSecret")) s.ticketSecret = *v;
  if (auto v = config.find("identity.ticketLifetimeSeconds"); v && !v->empty()) {
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    // Zero is refused here, unlike in number(), so the lifetime stays positive.
    if (end && *end == '\0' && n > 0) s.ticketLifetimeSeconds = n;
  }
  return s;
}

size_t BackendSettings::workerThreads() const {
  if (threads > 0) return threads;
  // The standard lets hardware_concurrency() return 0 when the count is unknown, hence the floor
  // of one.
  size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // With 8 cores this gives 64 on SQLite and 8 elsewhere; with 96 cores it gives 96 on both.
  if (database.rfind("sqlite:", 0) == 0) return std::max(cores, kSqliteRequestThreads);
  return cores;
}

}  // namespace tarrow::backend
