#pragma once
// A platform that falls away `fallTime` seconds after a player first lands on it.
#include "platform/engine/Component.h"

namespace tarrow {

class FallPlat : public Component {
 public:
  float fallTime = 0.5f;  ///< seconds

 protected:
  void OnCollisionEnter(const Collision& collision) override;

 private:
  Routine fall();
};

}  // namespace tarrow
