#pragma once
// Something that plays and stops (a sound source, a particle effect). It stops when disabled.
#include "platform/engine/Component.h"

namespace tarrow {

class Playable : public Component {
 public:
  void play() {
    playing_ = true;
    ++plays_;
  }
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
  /// How many times play() was called.
  int playCount() const { return plays_; }

  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  int plays_ = 0;
};

}  // namespace tarrow
