#pragma once
// What a finished web transfer reports to the routine that awaited it.
#include <string>

namespace tarrow {

struct WebResponse {
  bool ok = false;     ///< the transfer completed AND the status is 2xx
  long status = 0;     ///< HTTP status; 0 when the transfer itself failed
  std::string body;    ///< body text, kept on error statuses too
  std::string error;   ///< the transfer's error text, or "HTTP <status>", when !ok
  long retryAfterSeconds = 0;  ///< the answer's Retry-After, in seconds; 0 when absent
};

}  // namespace tarrow
