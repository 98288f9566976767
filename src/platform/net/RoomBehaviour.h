#pragma once
// A component that hears the room client's notifications while it is enabled. A subclass
// that overrides OnEnable or OnDisable calls these too.
#include "platform/engine/Component.h"
#include "platform/net/RoomCallbacks.h"

namespace tarrow::net {

class RoomClient;

class RoomBehaviour : public Component, public RoomCallbacks {
 public:
  void OnEnable() override;
  void OnDisable() override;
  RoomClient& room() const;
};

}  // namespace tarrow::net
