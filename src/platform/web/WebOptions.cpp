/*
 * Lets each "web.*" setting override the default that a fresh WebOptions already holds.
 */
#include "platform/web/WebOptions.h"

#include "platform/engine/Config.h"

namespace tarrow {

WebOptions WebOptions::fromConfig(const Config& config) {
  WebOptions o;
  o.connectTimeoutMs = config.getInt("web.connectTimeoutMs", static_cast<int>(o.connectTimeoutMs));
  o.timeoutMs = config.getInt("web.timeoutMs", static_cast<int>(o.timeoutMs));
  int maxBytes = config.getInt("web.maxResponseBytes", static_cast<int>(o.maxResponseBytes));
  // Zero or a negative number keeps the default; cast to size_t, -1 would become an enormous
  // limit.
  if (maxBytes > 0) o.maxResponseBytes = static_cast<size_t>(maxBytes);
  o.virtualWaitMs = config.getInt("web.virtualWaitMs", static_cast<int>(o.virtualWaitMs));
  return o;
}

}  // namespace tarrow
