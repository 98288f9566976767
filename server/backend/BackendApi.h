#pragma once
// The script endpoints of the account backend, as the game client speaks them: which
// form fields each reads and the exact text or JSON shape each answers. Transport-free: the
// HTTP server hands over the sender's address and the form fields and writes back the reply.
// Safe to call from many request threads at once.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/backend/BackendSettings.h"
#include "server/backend/BackendStore.h"
#include "server/backend/FormParser.h"
#include "server/backend/MailCourier.h"
#include "server/backend/RankingCache.h"
#include "server/backend/RateLimiter.h"
#include "server/backend/ServerLog.h"
#include "server/backend/SharedBudgets.h"

namespace tarrow::backend {

struct ApiRequest {
  std::string address;  ///< the peer's IP address
  FormFields fields;    ///< form fields of a POST, query parameters of a GET
  /// The X-Forwarded-For header as received (empty when absent); it names the client only
  /// when the peer is a trusted proxy.
  std::string forwardedFor;
};

struct ApiReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=UTF-8";
  int retryAfterSeconds = 0;  ///< sent as Retry-After when above 0 (with a 429)
};

class BackendApi {
 public:
  using Handler = ApiReply (BackendApi::*)(const ApiRequest&);
  enum class Method { Get, Post };
  struct Endpoint {
    std::string_view file;  ///< path below the base path
    Method method;
    Handler handler;
    /// The client looks for "<br />" in a delivered answer of this endpoint, so an internal
    /// fault is answered with status 200; elsewhere it is a 500, which the client reports.
    bool faultAsText;
  };
  static const std::array<Endpoint, 15>& endpoints();
  /// The answer to an internal fault: a body holding "<br />", the client's script-fault signal.
  static ApiReply fault(bool asText);

  using SteadyClock = std::function<double()>;  ///< seconds, for the lookup limit
  using UnixClock = std::function<int64_t()>;   ///< seconds since 1970, for ticket expiries
  BackendApi(BackendStore& store, const BackendSettings& settings, ServerLog& log, SteadyClock clock,
             UnixClock unixClock = {});

  ApiReply version(const ApiRequest& request);
  ApiReply user(const ApiRequest& request);
  ApiReply newUser(const ApiRequest& request);
  ApiReply updateUser(const ApiRequest& request);
  ApiReply recoveryAcc(const ApiRequest& request);
  ApiReply correio(const ApiRequest& request);
  ApiReply getRank(const ApiRequest& request);
  ApiReply rank(const ApiRequest& request);
  ApiReply sendEmail(const ApiRequest& request);
  ApiReply updateEmail(const ApiRequest& request);
  ApiReply tradeNick(const ApiRequest& request);
  ApiReply getCod(const ApiRequest& request);
  /// The account's free wheel spins and link gift (JSON), taking one when "tipo" is "roleta"
  /// or "link".
  ApiReply brinde(const ApiRequest& request);
  /// "cartaoNick.php": sells the account a nickname card, the one payment a rename takes.
  ApiReply cartaoNick(const ApiRequest& request);
  /// The room service's identity ticket for the account of "cod" (plain text), signed with
  /// the shared secret; 503 when the backend holds none.
  ApiReply ticket(const ApiRequest& request);

  const MailCourier& mail() const { return mail_; }
  /// Budgets and the ranking's freshness shared with other processes through Redis (set before
  /// serving; it outlives this).
  void share(SharedBudgets* shared);

 private:
  /// The address a request is limited under: the peer's, or, from a trusted proxy, the
  /// nearest untrusted address its X-Forwarded-For names.
  std::string clientAddress(const ApiRequest& request) const;
  /// A 429 when the client has no failed lookups left and has not used `code` successfully lately.
  std::optional<ApiReply> limited(const ApiRequest& request, std::string_view code = {});
  void chargeMiss(const ApiRequest& request);
  /// Remembers a lookup of `code` that found what it looked for.
  void found(const ApiRequest& request, std::string_view code);

  BackendStore& store_;
  BackendSettings settings_;
  ServerLog& log_;
  SteadyClock clock_;
  UnixClock unixClock_;
  RateLimiter limiter_;
  RateLimiter recoveryRequests_;  ///< every sendEmail.php request is charged
  MailCourier mail_;
  RankingCache ranking_;
  SharedBudgets* shared_ = nullptr;
};

}  // namespace tarrow::backend
