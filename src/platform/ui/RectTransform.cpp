#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tarrow {

namespace {

/// An object's coordinate frame on its canvas: canvas point = origin + scale × local point,
/// and the rectangle children anchor to, in local units.
struct Frame {
  Vec2 origin{0.0f};
  Vec2 scale{1.0f};
  Rect local;
};

Frame frameOf(const GameObject& object) {
  if (auto* canvas = object.getComponent<Canvas>()) return {Vec2(0.0f), Vec2(1.0f), {Vec2(0.0f), canvas->size()}};
  const GameObject* parent = object.transform().parent();
  Frame outer = parent ? frameOf(*parent) : Frame{};
  auto* rt = object.getComponent<RectTransform>();
  if (!rt) return outer;
  Vec2 size = outer.local.size();
  Vec2 anchorMin = outer.local.min + rt->anchorMin() * size;
  Vec2 anchorMax = outer.local.min + rt->anchorMax() * size;
  Vec2 pivotInParent = anchorMin + (anchorMax - anchorMin) * rt->pivot() + rt->anchoredPosition();
  Vec3 scale = object.transform().localScale();
  return {outer.origin + outer.scale * pivotInParent, outer.scale * Vec2(scale.x, scale.y), rt->rect()};
}

Rect placed(const Frame& f) {
  Vec2 a = f.origin + f.scale * f.local.min;
  Vec2 b = f.origin + f.scale * f.local.max;
  return {glm::min(a, b), glm::max(a, b)};  // a negative scale mirrors
}

}  // namespace

Rect RectTransform::rect() const {
  const GameObject* parent = gameObject().transform().parent();
  Vec2 parentSize = parent ? frameOf(*parent).local.size() : Vec2(0.0f);
  Vec2 size = (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
  return {-pivot_ * size, (Vec2(1.0f) - pivot_) * size};
}

Rect RectTransform::canvasRect() const { return placed(frameOf(gameObject())); }

Rect RectTransform::screenRect() const {
  Rect r = canvasRect();
  float factor = canvas() ? canvas()->scaleFactor() : 1.0f;
  return {r.min * factor, r.max * factor};
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

}  // namespace tarrow
