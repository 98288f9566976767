/*
 * Turns anchors, pivots and scales into rectangles by recursing up to the root and deriving each
 * object's frame from its parent's on the way back down. Canvas rectangles come from the finished
 * frame, and screen rectangles multiply those by the canvas scale factor.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tarrow {

Rect CanvasFrame::placed() const {
  Vec2 a = origin + scale * local.min;
  Vec2 b = origin + scale * local.max;
  return {glm::min(a, b), glm::max(a, b)};  // a negative scale mirrors
}

CanvasFrame CanvasFrame::child(const GameObject& object) const {
  // A canvas drops the frame it is given, so nothing above it moves or scales its contents.
  if (auto* canvas = object.getComponent<Canvas>()) return {Vec2(0.0f), Vec2(1.0f), {Vec2(0.0f), canvas->size()}};
  auto* rt = object.getComponent<RectTransform>();
  if (!rt) return *this;
  Vec2 size = local.size();
  Vec2 anchorMin = local.min + rt->anchorMin() * size;
  Vec2 anchorMax = local.min + rt->anchorMax() * size;
  // With a parent spanning x -100 to 100, both anchors at 0.5 and position 10, this gives -100 +
  // 100 + 10 = 10.
  Vec2 pivotInParent = anchorMin + (anchorMax - anchorMin) * rt->pivot() + rt->anchoredPosition();
  Vec3 scale3 = object.transform().localScale();
  return {origin + scale * pivotInParent, scale * Vec2(scale3.x, scale3.y), rt->rectIn(size)};
}

CanvasFrame CanvasFrame::of(const GameObject& object) {
  const GameObject* parent = object.transform().parent();
  return (parent ? of(*parent) : CanvasFrame{}).child(object);
}

Rect RectTransform::rectIn(const Vec2& parentSize) const {
  Vec2 size = (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
  // Zero is the pivot: width 100 with pivot 0.25 spans -25 to 75.
  return {-pivot_ * size, (Vec2(1.0f) - pivot_) * size};
}

Rect RectTransform::canvasRect() const { return CanvasFrame::of(gameObject()).placed(); }

Rect RectTransform::screenRect() const {
  Rect r = canvasRect();
  float factor = canvas() ? canvas()->scaleFactor() : 1.0f;
  return {r.min * factor, r.max * factor};
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

}  // namespace tarrow
