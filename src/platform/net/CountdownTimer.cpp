/*
 * Counts down from a server timestamp shared through a room property. Writing the property does
 * not start the timer directly: readStartTime() picks it up on start, on joining, or when the
 * property changes. Update() then polls the remaining time and raises expired.
 */
#include "platform/net/CountdownTimer.h"

#include <fmt/format.h>

#include "platform/net/RoomClient.h"

namespace tarrow::net {

bool CountdownTimer::setStartTime(RoomClient& client, const std::string& key) {
  return client.setRoomProperties({{key, client.serverTimestamp()}});
}

void CountdownTimer::readStartTime() {
  const CurrentRoom* r = room().room();
  if (!r) return;
  auto it = r->customProperties.find(propertyKey);
  if (it == r->customProperties.end()) return;
  auto start = valueAs<int32_t>(it->second);
  // A missing or non-int32 property leaves the current countdown as it was.
  if (!start) return;
  startTime_ = *start;
  running_ = true;
}

double CountdownTimer::remainingSeconds() const {
  if (!running_) return 0.0;
  // Differences of the wrapping 32-bit clock stay right across a wrap.
  int32_t elapsedMs = static_cast<int32_t>(static_cast<uint32_t>(room().serverTimestamp()) - static_cast<uint32_t>(startTime_));
  return countdownSeconds - elapsedMs / 1000.0;
}

std::string CountdownTimer::text() const { return running_ ? fmt::format("{:.0f}", remainingSeconds()) : std::string(); }

void CountdownTimer::Update() {
  if (!running_ || remainingSeconds() > 0.0) return;
  // Cleared before the event so that handlers see a stopped timer and later updates do not raise
  // it again.
  running_ = false;
  expired.invoke();
}

void CountdownTimer::onRoomPropertiesChanged(const PropertyMap& changes) {
  if (changes.count(propertyKey)) readStartTime();
}

}  // namespace tarrow::net
