#pragma once
// The root of a widget tree on screen. Its scale factor turns canvas units (what layouts and
// saved positions are written in) into screen pixels: pixels = units × scale factor. With a
// reference resolution set, the scale factor follows the screen size (blending the width and
// height ratios as matchWidthOrHeight says, 0 = width only, 1 = height only); without one it
// is whatever was set. Screen pixels have their origin at the bottom-left corner, y up.
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

class Canvas : public Component {
 public:
  float scaleFactor() const { return scaleFactor_; }
  /// A fixed scale factor (clears the reference resolution); kept above zero.
  void setScaleFactor(float factor);
  /// The screen area the canvas covers, in pixels (the window or the device screen).
  Vec2 pixelSize() const { return pixelSize_; }
  void setPixelSize(const Vec2& pixels);
  /// Scales with the screen so a layout written for `reference` fills any screen alike.
  void setReferenceResolution(const Vec2& reference, float matchWidthOrHeight = 0.5f);
  /// Scales so the whole reference area fits the screen, whatever its shape: the canvas
  /// grows in the screen's longer direction instead (a 2400×1080 phone gets a wider canvas,
  /// a tall window a taller one), so a layout written for the reference never overlaps.
  void setExpand(bool expand) {
    expand_ = expand;
    fitReference();
  }
  bool expand() const { return expand_; }
  Vec2 referenceResolution() const { return reference_; }
  /// The canvas in canvas units: pixel size divided by the scale factor.
  Vec2 size() const { return pixelSize_ / scaleFactor_; }
  /// Canvases with a higher order are drawn over (and hit before) lower ones.
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

 private:
  void fitReference();

  float scaleFactor_ = 1.0f;
  Vec2 pixelSize_{1920.0f, 1080.0f};
  Vec2 reference_{0.0f};
  float match_ = 0.5f;
  bool expand_ = false;
  int sortingOrder_ = 0;
};

}  // namespace tarrow
