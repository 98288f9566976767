#pragma once
// The shared start-time countdown: every device derives the remaining time from one room
// property holding the server timestamp (ms) at which the countdown began, so all devices
// agree without messages of their own. Expiry is raised once per start time; a device
// that arrives after the end expires at once.
#include <cstdint>
#include <string>

#include "platform/engine/Event.h"
#include "platform/net/RoomBehaviour.h"

namespace tarrow::net {

class CountdownTimer : public RoomBehaviour {
 public:
  double countdownSeconds = 5.0;
  std::string propertyKey = "StartTime";
  Event<> expired;

  bool isRunning() const { return running_; }
  /// Seconds left while running, else 0.
  double remainingSeconds() const;
  /// The remaining seconds as a whole number while running; empty when stopped.
  std::string text() const;
  /// Writes the property with the server's current timestamp.
  static bool setStartTime(RoomClient& client, const std::string& key = "StartTime");

  void Start() override { readStartTime(); }
  void Update() override;
  void onJoinedRoom() override { readStartTime(); }
  void onRoomPropertiesChanged(const PropertyMap& changes) override;

 private:
  void readStartTime();
  bool running_ = false;
  int32_t startTime_ = 0;
};

}  // namespace tarrow::net
