/*
 * Settles a single claim on a first-writer room property and hands out one verdict. Property
 * changes and refusals both go through decide, and a filled verdict_ marks a claim still waiting.
 */
#include "match/FirstFinisherClaim.h"

#include <utility>

#include "platform/engine/Log.h"
#include "platform/net/RoomClient.h"

namespace tarrow {

FirstFinisherClaim::~FirstFinisherClaim() { stopListening(); }

void FirstFinisherClaim::claim(std::function<void(bool first)> verdict) {
  verdict_ = std::move(verdict);
  const net::CurrentRoom* room = room_.room();
  if (!room_.inRoom() || !room) {
    // Emptied before the call, so the verdict may itself start a new claim without losing it.
    auto v = std::exchange(verdict_, nullptr);
    v(true);
    return;
  }
  // The room may already name a winner whose call has not reached this member yet.
  if (decide(room->customProperties)) return;
  // Listening starts before the write, so the answer cannot arrive unheard.
  room_.addCallbacks(this);
  listening_ = true;
  room_.setRoomProperties({{key_, int32_t(room_.localActor())}});
}

void FirstFinisherClaim::onRoomPropertiesChanged(const net::PropertyMap& changes) { decide(changes); }

void FirstFinisherClaim::onSetPropertiesFailed(const net::PropertyMap& changes, bool roomProperties, net::FailureCode,
                                               const std::string& message) {
  // Failures of player properties, or of other room keys, belong to someone else.
  if (!roomProperties || !changes.count(key_) || !verdict_) return;
  const net::CurrentRoom* room = room_.room();
  if (room && decide(room->customProperties)) return;  // the holder's change came first
  log_.warningf("first-place claim refused ({}): counted as not first", message);
  stopListening();
  auto v = std::exchange(verdict_, nullptr);
  v(false);
}

bool FirstFinisherClaim::decide(const net::PropertyMap& properties) {
  auto it = properties.find(key_);
  if (it == properties.end() || !verdict_) return false;
  std::optional<int32_t> holder = net::valueAs<int32_t>(it->second);
  // A value of another type names nobody, so the claim keeps waiting.
  if (!holder) return false;
  stopListening();
  auto v = std::exchange(verdict_, nullptr);
  // If the property holds 3, actor 3 hears true and actor 5 false.
  v(*holder == room_.localActor());
  return true;
}

void FirstFinisherClaim::stopListening() {
  if (!listening_) return;
  listening_ = false;
  room_.removeCallbacks(this);
}

}  // namespace tarrow
