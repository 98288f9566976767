/*
 * Builds a plain-text message in memory and has libcurl pull it through a read callback during one
 * blocking SMTP transfer. Each call uses its own handle and payload, and failures come back as
 * text.
 */
#include "server/backend/MailSender.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace tarrow::backend {

namespace {

struct Payload {
  std::string text;
  size_t sent = 0;
};

// libcurl calls this repeatedly until it returns 0, and `sent` remembers the position: 20 bytes
// through a 16-byte buffer go out as 16, 4, then 0.
size_t readPayload(char* buffer, size_t size, size_t count, void* user) {
  auto* p = static_cast<Payload*>(user);
  size_t n = std::min(size * count, p->text.size() - p->sent);
  std::memcpy(buffer, p->text.data() + p->sent, n);
  p->sent += n;
  return n;
}

/// Header values may not carry line breaks (they would start new headers).
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string MailSender::send(const OutboxMail& mail) const {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return "cannot start a transfer";
  Payload payload;
  payload.text = "To: " + oneLine(mail.to) + "\r\nFrom: " + oneLine(settings_.from) + "\r\nSubject: " +
                 oneLine(mail.subject) + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" +
                 mail.body + "\r\n";
  // libcurl does not copy this list, so it is freed only after the transfer has ended.
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, settings_.url.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + settings_.from + ">").c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readPayload);
  curl_easy_setopt(c, CURLOPT_READDATA, &payload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  // CURLUSESSL_ALL makes the transfer fail when TLS cannot be had, whereas CURLUSESSL_TRY carries
  // on without it.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(settings_.allowPlainText ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, settings_.timeoutSeconds);
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a process with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (!settings_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  CURLcode rc = curl_easy_perform(c);
  curl_slist_free_all(recipients);
  return rc == CURLE_OK ? std::string() : std::string(curl_easy_strerror(rc));
}

}  // namespace tarrow::backend
