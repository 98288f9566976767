#include "platform/web/WebClient.h"

#include <algorithm>
#include <chrono>

#include <curl/curl.h>

#include "platform/engine/App.h"

namespace tarrow {

/// One transfer in flight: the curl handle, what it owns and the completion to fulfil.
struct WebClient::Transfer {
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  size_t maxBytes = 0;
  bool tooLarge = false;
  bool added = false;            ///< handed to the multi handle
  bool finished = false;         ///< answered; the handle can go
  std::string startError;        ///< set when the transfer could not even be started
  char errorText[CURL_ERROR_SIZE] = {};
  Completion<WebResponse> done;

  /// A fresh handle aimed at the URL (easy stays null when curl cannot make one).
  static std::unique_ptr<Transfer> to(const std::string& url) {
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (t->easy) curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
    return t;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    if (t->body.size() + length > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // makes curl stop the transfer with a write error
    }
    t->body.append(data, length);
    return length;
  }

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
  }
};

WebClient::WebClient(App& app) : WebClient(app, WebOptions::fromConfig(app.config())) {}

WebClient::WebClient(App& app, WebOptions options) : app_(app), options_(options) {
  curl_global_init(CURL_GLOBAL_DEFAULT);  // reference-counted by libcurl
  multi_ = curl_multi_init();
  if (!multi_) app_.log().error("web client: could not create the transfer pool");
  hook_ = app_.addHook(FramePhase::NetworkReceive, [this] { poll(); });
}

WebClient::~WebClient() {
  app_.removeHook(hook_);
  for (auto& t : transfers_) {
    if (t->added) curl_multi_remove_handle(multi_, t->easy);
    t->done.complete(WebResponse{false, 0, {}, "cancelled: the device shut down"});
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

size_t WebClient::inFlight() const { return transfers_.size(); }

Completion<WebResponse> WebClient::get(const std::string& url) { return start(Transfer::to(url)); }

Completion<WebResponse> WebClient::postMultipart(const std::string& url, const FormFields& fields) {
  auto t = Transfer::to(url);
  if (t->easy) {
    t->mime = curl_mime_init(t->easy);
    for (const auto& [name, value] : fields) {
      curl_mimepart* part = curl_mime_addpart(t->mime);
      curl_mime_name(part, name.c_str());
      curl_mime_data(part, value.data(), value.size());
    }
    curl_easy_setopt(t->easy, CURLOPT_MIMEPOST, t->mime);
  }
  return start(std::move(t));
}

Completion<WebResponse> WebClient::postForm(const std::string& url, const FormFields& fields) {
  auto t = Transfer::to(url);
  if (t->easy) {
    std::string body = encodeUrlForm(fields);
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(t->easy, CURLOPT_COPYPOSTFIELDS, body.c_str());  // content type is the form's
  }
  return start(std::move(t));
}

Completion<WebResponse> WebClient::start(std::unique_ptr<Transfer> t) {
  Completion<WebResponse> done = t->done;
  if (!t->easy || !multi_) {
    t->startError = "could not start the transfer";
  } else {
    CURL* e = t->easy;
    t->maxBytes = options_.maxResponseBytes;
    // "Expect: 100-continue" would stall larger posts waiting for a go-ahead.
    t->headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tarrow");
    if (curl_multi_add_handle(multi_, e) == CURLM_OK) t->added = true;
    else t->startError = "could not start the transfer";
  }
  // Even a transfer that failed to start is answered by the next poll, never synchronously,
  // so every caller sees its answer in a later frame.
  transfers_.push_back(std::move(t));
  return done;
}

void WebClient::poll() {
  if (transfers_.empty()) return;
  int running = 0;
  if (multi_) curl_multi_perform(multi_, &running);
  collectFinished();
  if (app_.clock().mode() != TimeMode::Virtual || options_.virtualWaitMs <= 0 || transfers_.empty() || !multi_)
    return;

  // Virtual time must not run ahead of the network: hold this frame until the transfers
  // in flight are answered, for at most virtualWaitMs of real time.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(options_.virtualWaitMs);
  while (!transfers_.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      app_.log().warningf("web client: {} transfer(s) still in flight after {} ms; virtual time moves on",
                          transfers_.size(), options_.virtualWaitMs);
      return;
    }
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::min<long long>(left, 100)), nullptr);
    curl_multi_perform(multi_, &running);
    collectFinished();
  }
}

void WebClient::collectFinished() {
  for (auto& t : transfers_)
    if (!t->startError.empty()) finish(*t, CURLE_FAILED_INIT);
  int queued = 0;
  while (CURLMsg* msg = multi_ ? curl_multi_info_read(multi_, &queued) : nullptr) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    CURLcode code = msg->data.result;  // read before the handle leaves the pool
    curl_multi_remove_handle(multi_, msg->easy_handle);
    t->added = false;
    finish(*t, code);
  }
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->finished; });
}

void WebClient::finish(Transfer& t, int curlCode) {
  WebResponse r;
  if (!t.startError.empty()) {
    r.error = t.startError;
  } else if (curlCode == CURLE_OK) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.ok = r.status >= 200 && r.status < 300;
    if (!r.ok) r.error = "HTTP " + std::to_string(r.status);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(t.easy, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
      r.retryAfterSeconds = static_cast<long>(retryAfter);
    r.body = std::move(t.body);
  } else if (t.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
    r.error = "response larger than " + std::to_string(t.maxBytes) + " bytes";
  } else {
    r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(static_cast<CURLcode>(curlCode));
  }
  t.finished = true;
  t.done.complete(std::move(r));
}

}  // namespace tarrow
