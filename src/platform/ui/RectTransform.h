#pragma once
// A widget's rectangle inside its parent's. The anchors (fractions of the parent's rectangle)
// give a reference point or area; the anchored position places the pivot relative to it, and
// the size delta is the size beyond the anchored area (the whole size when both anchors
// meet). Units are canvas units. The object's Transform scale (x, y) scales the widget and
// its children about the pivot. A plain object (no RectTransform) between widgets passes its
// parent's rectangle through; a Canvas object is the root rectangle.
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/ui/Rect.h"

namespace tarrow {

class Canvas;
class GameObject;

/// An object's coordinate frame on its canvas: canvas point = origin + scale × local point.
/// `local` is the object's rectangle in its own units, the one its children anchor to.
struct CanvasFrame {
  Vec2 origin{0.0f};
  Vec2 scale{1.0f};
  Rect local;

  /// The rectangle in canvas units.
  Rect placed() const;
  /// The frame of a child object inside this one (a child without a RectTransform shares it;
  /// a Canvas starts a frame of its own).
  CanvasFrame child(const GameObject& object) const;
  /// The frame of any object, found from the root down.
  static CanvasFrame of(const GameObject& object);
};

class RectTransform : public Component {
 public:
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void setAnchoredPosition(const Vec2& p) { anchoredPosition_ = p; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(const Vec2& s) { sizeDelta_ = s; }
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  void setAnchors(const Vec2& min, const Vec2& max) {
    anchorMin_ = min;
    anchorMax_ = max;
  }
  /// Both anchors at one point of the parent (0,0 bottom-left … 1,1 top-right).
  void setAnchor(const Vec2& point) { setAnchors(point, point); }
  /// The point of the rectangle that the anchored position places, as a fraction of its size.
  Vec2 pivot() const { return pivot_; }
  void setPivot(const Vec2& p) { pivot_ = p; }

  /// Its rectangle in its own units, relative to the pivot (scale not applied).
  Rect rect() const { return CanvasFrame::of(gameObject()).local; }
  /// Its rectangle for a parent rectangle of the given size.
  Rect rectIn(const Vec2& parentSize) const;
  /// Where it lies on its canvas, in canvas units, with its own and its parents' scale.
  Rect canvasRect() const;
  /// Where it lies on screen, in pixels (the canvas rectangle times the canvas scale factor).
  /// Drawing or hit-testing a whole tree is cheaper walking CanvasFrame::child down it.
  Rect screenRect() const;
  /// The canvas it is drawn on: the nearest Canvas on it or above it, or nullptr.
  Canvas* canvas() const;

 private:
  Vec2 anchoredPosition_{0.0f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace tarrow
