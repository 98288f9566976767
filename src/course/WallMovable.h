#pragma once
// A moving wall: it slides out and back toward +X (`left`) or −X (`right`), or rises and
// sinks by its own height, waiting 0.25 s at each end; a random wall may stay up longer
// (1.5 s, then 1.25 s holds while a coin says so) before it drops.
#include "platform/engine/Component.h"

namespace tarrow {

class WallMovable : public Component {
 public:
  static constexpr double kEndWait = 0.25;    ///< seconds at each end
  static constexpr double kFirstHold = 1.5;   ///< a random wall's first extra hold up
  static constexpr double kNextHold = 1.25;   ///< each further hold

  bool isDown = true;       ///< rising phase
  bool isRandom = true;
  float speed = 2.0f;       ///< units per second
  bool left = false;
  bool right = false;
  float height = 0;         ///< rise, the object's local Y scale
  float posYDown = 0;       ///< height of the lowered wall
  bool isWaiting = false;
  bool canChange = true;    ///< a random hold is not keeping it up
  float move = 5.0f;        ///< sideways travel
  float posLDown = 0;
  bool chegou = false;      ///< reached the far end
  float posRDown = 0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Routine wait(double t);
  Routine hold(double t);
};

}  // namespace tarrow
