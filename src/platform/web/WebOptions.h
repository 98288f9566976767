#pragma once
// Limits of the web client, read from the deployment settings ("web.*" keys).
#include <cstddef>

namespace tarrow {

class Config;

struct WebOptions {
  long connectTimeoutMs = 10000;   ///< "web.connectTimeoutMs": connection set-up
  long timeoutMs = 30000;          ///< "web.timeoutMs": whole transfer
  size_t maxResponseBytes = 1 << 20;  ///< "web.maxResponseBytes": longer bodies fail the transfer
  /// "web.virtualWaitMs": on virtual time, how long (real milliseconds) a frame may wait for the
  /// transfers in flight before it lets virtual time move on without them (0: never waits).
  long virtualWaitMs = 10000;

  static WebOptions fromConfig(const Config& config);
};

}  // namespace tarrow
