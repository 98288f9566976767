/*
 * Hands mails from callers to one worker thread through a locked queue; the worker sends each
 * outside the lock and records the outcome, and destruction waits until the queue is empty.
 */
#include "server/backend/MailCourier.h"

namespace tarrow::backend {

MailCourier::MailCourier(SmtpSettings settings, BackendStore& store, ServerLog& log)
    : sender_(std::move(settings)), store_(store), log_(log) {
  // Without an SMTP server there is no thread, so deliver() must queue nothing.
  if (sender_.configured()) thread_ = std::thread([this] { run(); });
}

MailCourier::~MailCourier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MailCourier::deliver(OutboxMail mail) {
  if (!sender_.configured()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(mail));
  }
  ++queued;
  changed_.notify_one();
}

void MailCourier::run() {
  for (;;) {
    OutboxMail mail;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Tested instead of stopping_: mails still queued at shutdown are sent first.
      if (queue_.empty()) return;
      mail = std::move(queue_.front());
      queue_.pop_front();
    }
    std::string error = sender_.send(mail);
    ++(error.empty() ? sent : failed);
    // A store failure is logged here so that it does not end the thread.
    try {
      if (error.empty()) store_.markSent(mail.id);
      else log_.warning("recovery mail " + std::to_string(mail.id) + " kept in the outbox: " + error);
    } catch (const StoreError& e) {
      log_.error("recovery mail " + std::to_string(mail.id) + " sent but not stamped: " + e.what());
    }
  }
}

}  // namespace tarrow::backend
