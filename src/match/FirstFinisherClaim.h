#pragma once
// Who crossed the finish line first, in the order the room server hears the crossers. Two
// members who cross within one network delay of each other would each count no earlier
// finisher; so every crosser claims the room property "PrimeiroChegou" with its actor number,
// which the server lets only its first writer set, and waits for the answer: the change
// every member hears names the one winner. A claim the server refuses without naming anyone
// (a full room, a bound) is answered too: not first, for a win is only what the server confirms.
// An elimination settles the same way which of the members out together was out last
// ("UltimoDePe"), after each has ruled out the others it saw go out clearly later.
#include <functional>
#include <string>

#include "platform/net/RoomCallbacks.h"

namespace tarrow {

class Log;

namespace net {
class RoomClient;
}

class FirstFinisherClaim : public net::RoomCallbacks {
 public:
  static constexpr const char* kRoomKey = "PrimeiroChegou";
  static constexpr const char* kLastOutKey = "UltimoDePe";  ///< the elimination's member out last

  FirstFinisherClaim(net::RoomClient& room, Log& log, std::string key = kRoomKey)
      : room_(room), log_(log), key_(std::move(key)) {}
  ~FirstFinisherClaim() override;
  FirstFinisherClaim(const FirstFinisherClaim&) = delete;
  FirstFinisherClaim& operator=(const FirstFinisherClaim&) = delete;

  /// Claims the first place; `verdict(true)` once the server names this member, `verdict(false)`
  /// once it names another or refuses the claim, at once when the room already names one. Outside a room nobody
  /// can dispute it: the verdict is true at once.
  void claim(std::function<void(bool first)> verdict);

  void onRoomPropertiesChanged(const net::PropertyMap& changes) override;
  void onSetPropertiesFailed(const net::PropertyMap& changes, bool roomProperties, net::FailureCode code,
                             const std::string& message) override;

 private:
  bool decide(const net::PropertyMap& properties);
  void stopListening();

  net::RoomClient& room_;
  Log& log_;
  std::string key_;  ///< the first-writer room key claimed
  std::function<void(bool)> verdict_;
  bool listening_ = false;
};

}  // namespace tarrow
