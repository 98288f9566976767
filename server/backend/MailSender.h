#pragma once
// Delivers outbox mail over SMTP (libcurl) when an SMTP server is configured. Without one,
// mail stays in the outbox table for operators to read (`tarrow-backend admin outbox`).
#include <string>

#include "server/backend/BackendRecords.h"

namespace tarrow::backend {

struct SmtpSettings {
  std::string url;   ///< "smtp://host:587" or "smtps://host:465"; empty: no delivery
  std::string from;  ///< envelope and header sender address
  std::string user;
  std::string password;  ///< from the settings or the environment, never logged
  /// Off: an smtp:// server must offer STARTTLS or nothing is sent (the mail carries the
  /// account code). On: plain text when the server offers no TLS (a local relay).
  bool allowPlainText = false;
  long timeoutSeconds = 10;
};

class MailSender {
 public:
  explicit MailSender(SmtpSettings settings) : settings_(std::move(settings)) {}
  bool configured() const { return !settings_.url.empty(); }
  /// Sends one mail; the empty text on success, else why it failed.
  std::string send(const OutboxMail& mail) const;

 private:
  SmtpSettings settings_;
};

}  // namespace tarrow::backend
