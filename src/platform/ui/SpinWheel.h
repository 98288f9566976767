#pragma once
// A prize wheel: pieces of equal size around a circle, a spin that chooses a piece by weight
// and turns the wheel with eased rotation until the pointer rests inside that piece, and a
// tick each time a piece border passes the pointer. The pointer reads the wheel angle
// modulo 360; piece i covers [i, i + 1) × 360 / n degrees.
#include <string>
#include <vector>

#include "platform/engine/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace tarrow {

struct SpinWheelPiece {
  std::string icon;   ///< picture
  std::string label;
  int amount = 0;
  float weight = 1;   ///< relative chance; 0 never wins
};

class SpinWheel : public Component {
 public:
  static constexpr float kDegreesPerSecond = 720;  ///< whole turns added per second of spin

  std::vector<SpinWheelPiece> pieces;
  float spinDuration = 8;  ///< seconds
  Ref<AudioSource> tickSound;
  std::string tickClip = "wheel_tick";

  Event<> onSpinStart;
  Event<int> onSpinEnd;  ///< the index of the piece under the pointer

  /// Starts a spin; false when one is running or there are no pieces.
  bool spin();
  bool isSpinning() const { return spinning_; }
  float angle() const { return angle_; }  ///< degrees, grows during a spin
  /// The piece under the pointer now.
  int pieceAt() const;
  /// The piece a uniform draw u in [0, 1) chooses by weight; a zero-weight landing is
  /// replaced by `fallback` in [0, 1) spread over the pieces of non-zero weight.
  int choosePiece(float u, float fallback) const;

  void Update() override;

 private:
  float pieceDegrees() const { return 360.0f / static_cast<float>(pieces.size()); }

  bool spinning_ = false;
  int chosen_ = 0;
  float angle_ = 0;
  float from_ = 0, to_ = 0;
  float elapsed_ = 0;
};

}  // namespace tarrow
