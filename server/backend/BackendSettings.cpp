#include "server/backend/BackendSettings.h"

#include <cstdlib>

namespace tarrow::backend {

namespace {

/// Addresses from a JSON array text or a comma- or space-separated list.
std::vector<std::string> addressList(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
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
  auto text = [&](const char* key, std::string& into) {
    if (auto v = config.find(std::string("backendServer.") + key)) into = *v;
  };
  auto number = [&](const char* key, auto& into) {
    if (auto v = config.find(std::string("backendServer.") + key); v && !v->empty()) {
      char* end = nullptr;
      double n = std::strtod(v->c_str(), &end);
      if (end && *end == '\0' && n >= 0) into = static_cast<std::decay_t<decltype(into)>>(n);
    }
  };
  text("listen", s.listen);
  text("db", s.database);
  text("basePath", s.basePath);
  number("threads", s.threads);
  number("rankingSize", s.rankingSize);
  number("mailboxSize", s.mailboxSize);
  number("maxBodyBytes", s.maxBodyBytes);
  number("maxFieldBytes", s.maxFieldBytes);
  number("lookupBurst", s.lookups.burst);
  number("lookupRefillSeconds", s.lookups.refillSeconds);
  number("lookupKnownCodeSeconds", s.lookups.knownCodeSeconds);
  number("recoveryRequestBurst", s.recoveryRequests.burst);
  number("recoveryRequestRefillSeconds", s.recoveryRequests.refillSeconds);
  number("recoveryMailIntervalSeconds", s.recoveryMailIntervalSeconds);
  number("outboxKeepSeconds", s.outboxKeepSeconds);
  if (auto v = config.find("backendServer.trustedProxies")) s.trustedProxies = addressList(*v);
  text("smtp.url", s.smtp.url);
  text("smtp.from", s.smtp.from);
  text("smtp.user", s.smtp.user);
  text("smtp.password", s.smtp.password);
  if (auto v = config.find("identity.ticketSecret")) s.ticketSecret = *v;
  if (auto v = config.find("identity.ticketLifetimeSeconds"); v && !v->empty()) {
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    if (end && *end == '\0' && n > 0) s.ticketLifetimeSeconds = n;
  }
  return s;
}

}  // namespace tarrow::backend
