#pragma once
// Delivers queued outbox mail on a thread of its own, so a slow or unreachable SMTP server
// never holds up the request that queued the mail. Delivered mail is stamped sent; mail that
// fails stays pending in the outbox (and the log says why).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "server/backend/BackendStore.h"
#include "server/backend/MailSender.h"
#include "server/backend/ServerLog.h"

namespace tarrow::backend {

class MailCourier {
 public:
  MailCourier(SmtpSettings settings, BackendStore& store, ServerLog& log);
  /// Delivers what is already queued, then stops.
  ~MailCourier();
  MailCourier(const MailCourier&) = delete;
  MailCourier& operator=(const MailCourier&) = delete;

  bool configured() const { return sender_.configured(); }
  /// Queues the mail (already in the outbox under `mail.id`) for delivery.
  void deliver(OutboxMail mail);
  std::atomic<uint64_t> queued{0}, sent{0}, failed{0};  ///< mails handed over, delivered, kept after a failure

 private:
  void run();

  MailSender sender_;
  BackendStore& store_;
  ServerLog& log_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<OutboxMail> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace tarrow::backend
