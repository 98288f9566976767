#pragma once
// A particle effect that is playing or not.
#include "platform/engine/Playable.h"

namespace tarrow {

class ParticleSystem : public Playable {
 public:
  bool playOnAwake = false;

  void OnEnable() override {
    if (playOnAwake) play();
  }
};

}  // namespace tarrow
