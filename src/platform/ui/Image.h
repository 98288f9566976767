#pragma once
// A picture: the sprite it shows (by name) and how much of it is filled (bars, timers).
#include <string>

#include "platform/engine/Maths.h"
#include "platform/ui/Graphic.h"

namespace tarrow {

class Image : public Graphic {
 public:
  const std::string& sprite() const { return sprite_; }
  void setSprite(std::string sprite) { sprite_ = std::move(sprite); }
  /// Fraction of the picture drawn, in [0, 1].
  float fillAmount() const { return fill_; }
  void setFillAmount(float f) { fill_ = maths::clamp01(f); }

 private:
  std::string sprite_;
  float fill_ = 1.0f;
};

}  // namespace tarrow
