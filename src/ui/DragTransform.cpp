/*
 * The design scale and position are captured once, before anything moves the control, and stay the
 * base for what is applied later. att() reads the stored layout and shows it, while follow() goes
 * the other way and writes each new position to the settings.
 */
#include "ui/DragTransform.h"

#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "profile/StoredKeys.h"

namespace tarrow {

// Called from Start() and again from att(); only the first call captures, since a later one would
// take an already moved position for the design.
void DragTransform::keepDesign() {
  if (designKept_) return;
  designKept_ = true;
  if (!item) item = getComponent<RectTransform>();
  if (!canvas) canvas = gameObject().getComponentInParent<Canvas>();
  if (auto* rt = item.get()) {
    tamaho = rt->transform().localScale();
    defaultPosition = rt->anchoredPosition();
  }
}

void DragTransform::LateUpdate() {
  if (start) return;
  start = true;
  att();
}

// The object's name is part of the key, so controls with equal names share one saved place.
std::string DragTransform::key(const char* prefix) const { return prefix + gameObject().name(); }

void DragTransform::att() {
  keepDesign();
  auto* rt = item.get();
  if (!rt) return;
  auto& settings = app().settings();
  auto* group = rt->getComponent<CanvasGroup>();
  // The X key alone marks a control as moved; without it the stored size and opacity are not
  // applied either.
  if (!settings.hasKey(key(keys::controlX))) {
    rt->setAnchoredPosition(defaultPosition);
    rt->transform().setLocalScale(tamaho);
    if (group) group->setAlpha(1.0f);
    return;
  }
  rt->setAnchoredPosition({settings.getFloat(key(keys::controlX)), settings.getFloat(key(keys::controlY))});
  if (settings.hasKey(keys::tamanhoBtn)) {
    // A larger setting draws the controls smaller; a divisor of zero or less would blow
    // them up or mirror them, so it leaves the design scale.
    float divisor = settings.getFloat(keys::tamanhoBtn);
    // Dividing the design scale, not the current one, keeps repeated calls from adding up.
    rt->transform().setLocalScale(divisor > 0.0f ? tamaho / divisor : tamaho);
  }
  if (group && settings.hasKey(keys::opacidadeBtn)) group->setAlpha(settings.getFloat(keys::opacidadeBtn));
}

void DragTransform::follow(const PointerEventData& event) {
  auto* rt = item.get();
  if (!rt) return;
  float factor = canvas ? canvas->scaleFactor() : 1.0f;
  // At a scale factor of 0.5, a delta of 20 pixels moves the control by 40 canvas units.
  Vec2 position = rt->anchoredPosition() + event.delta / factor;
  rt->setAnchoredPosition(position);
  auto& settings = app().settings();
  settings.setFloat(key(keys::controlX), position.x);
  settings.setFloat(key(keys::controlY), position.y);
}

void DragTransform::handlePointerDown(const PointerEventData& event) {
  if (!edit) return;
  app().log().info("PointDown");
  follow(event);
}

void DragTransform::handleBeginDrag(const PointerEventData& event) {
  if (!edit) return;
  app().log().info("BeginDrag");
  follow(event);
}

void DragTransform::handleDrag(const PointerEventData& event) {
  if (!edit) return;
  follow(event);
  if (auto* rt = item.get()) app().log().infof("OnDrag ({}, {})", rt->anchoredPosition().x, rt->anchoredPosition().y);
}

void DragTransform::handleEndDrag(const PointerEventData& event) {
  if (!edit) return;
  app().log().info("endDrag");
  follow(event);
}

}  // namespace tarrow
