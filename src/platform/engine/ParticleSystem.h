#pragma once
// A particle effect that is playing or not.
#include "platform/engine/Component.h"

namespace tarrow {

class ParticleSystem : public Component {
 public:
  void play() {
    playing_ = true;
    ++plays_;
  }
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
  int playCount() const { return plays_; }
  bool playOnAwake = false;

  void OnEnable() override {
    if (playOnAwake) play();
  }
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  int plays_ = 0;
};

}  // namespace tarrow
