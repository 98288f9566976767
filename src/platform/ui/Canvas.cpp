/*
 * Derives the scale factor from the screen size and the reference resolution. A new size,
 * reference or expand flag refits at once, while a fixed factor zeroes the reference so that later
 * resizes leave it alone.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace tarrow {

namespace {
constexpr float kMinScale = 1e-4f;
}

void Canvas::setScaleFactor(float factor) {
  reference_ = Vec2(0.0f);
  scaleFactor_ = std::max(factor, kMinScale);
}

void Canvas::setPixelSize(const Vec2& pixels) {
  pixelSize_ = glm::max(pixels, Vec2(1.0f));
  fitReference();
}

void Canvas::setReferenceResolution(const Vec2& reference, float matchWidthOrHeight) {
  reference_ = glm::max(reference, Vec2(0.0f));
  match_ = maths::clamp01(matchWidthOrHeight);
  fitReference();
}

void Canvas::fitReference() {
  if (reference_.x <= 0.0f || reference_.y <= 0.0f) return;
  // Blending in log space keeps the result between the two ratios for any screen shape.
  float byWidth = std::log2(pixelSize_.x / reference_.x);
  float byHeight = std::log2(pixelSize_.y / reference_.y);
  if (expand_) {
    scaleFactor_ = std::max(std::exp2(std::min(byWidth, byHeight)), kMinScale);
    return;
  }
  // A 1920×1080 reference on a 3840×1080 screen gives logs 1 and 0, so a match of 0.5 yields
  // 2^0.5, about 1.41.
  scaleFactor_ = std::max(std::exp2(maths::lerp(byWidth, byHeight, match_)), kMinScale);
}

}  // namespace tarrow
