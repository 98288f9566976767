#pragma once
// The device's web request client: GET, multipart POST and URL-encoded POST over libcurl's
// multi interface, polled once per frame on the main thread. Each request gives a Completion
// that a routine awaits; it is fulfilled in the network-receive phase of a later frame.
// On virtual time the poll first waits (in real time, bounded) for every transfer in flight,
// so an answer always arrives in the frame after its request, whatever the network took.
// Reached as app.shared<tarrow::WebClient>().
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/web/FormFields.h"
#include "platform/web/WebOptions.h"
#include "platform/web/WebResponse.h"

typedef void CURLM;  // libcurl's multi handle, kept out of this header

namespace tarrow {

class App;

class WebClient {
 public:
  /// Registers its poll on app.addHook(FramePhase::NetworkReceive, …); limits from app.config().
  explicit WebClient(App& app);
  WebClient(App& app, WebOptions options);
  ~WebClient();  ///< cancels what is still in flight (fulfilled with ok = false)
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  Completion<WebResponse> get(const std::string& url);
  /// "multipart/form-data": one text part per field, in order.
  Completion<WebResponse> postMultipart(const std::string& url, const FormFields& fields);
  /// "application/x-www-form-urlencoded" (see encodeUrlForm).
  Completion<WebResponse> postForm(const std::string& url, const FormFields& fields);
  /// Transfers started and not yet fulfilled.
  size_t inFlight() const;

  const WebOptions& options() const { return options_; }

 private:
  struct Transfer;
  Completion<WebResponse> start(std::unique_ptr<Transfer> transfer);
  void poll();
  void collectFinished();
  void finish(Transfer& transfer, int curlCode);

  App& app_;
  WebOptions options_;
  CURLM* multi_ = nullptr;
  int hook_ = 0;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tarrow
