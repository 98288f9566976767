#pragma once
// A member of the room the client is in, as this client knows it.
#include <cstdint>
#include <string>

#include "platform/net/Value.h"

namespace tarrow::net {

struct Player {
  int actorNumber = 0;
  int number = 0;        ///< per-room numbering 0, 1, 2 …, stable while the player stays
  std::string nickname;
  std::string userId;
  PropertyMap customProperties;
  bool isInactive = false;  ///< left, keeping its place for the room's player time-to-live
  bool isLocal = false;
};

}  // namespace tarrow::net
