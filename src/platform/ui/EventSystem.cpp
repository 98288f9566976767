#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace tarrow {

namespace {

template <class H>
bool live(H* handler) {
  auto* c = dynamic_cast<Component*>(handler);
  return c && c->isActiveAndEnabled();
}

bool hasLiveHandler(const GameObject& o) {
  for (auto& c : o.components()) {
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    Component* p = c.get();
    if (dynamic_cast<PointerDownHandler*>(p) || dynamic_cast<PointerUpHandler*>(p) ||
        dynamic_cast<PointerClickHandler*>(p) || dynamic_cast<BeginDragHandler*>(p) ||
        dynamic_cast<DragHandler*>(p) || dynamic_cast<EndDragHandler*>(p))
      return true;
  }
  return false;
}

bool hittable(const GameObject& o) {
  if (!o.getComponent<RectTransform>()) return false;
  for (auto* g : o.getComponents<Graphic>())
    if (g->shown() && g->raycastTarget()) return true;
  return hasLiveHandler(o);
}

bool letsPointerThrough(const GameObject& o) {
  for (auto* group : o.getComponents<CanvasGroup>())
    if (group->isActiveAndEnabled() && !group->blocksRaycasts()) return true;
  return false;
}

/// Depth-first in drawing order, carrying each object's frame down; the last hit found is
/// the topmost. `point` is in canvas units.
void collectHit(GameObject& o, const CanvasFrame& frame, const Vec2& point, GameObject*& hit) {
  if (!o.activeInHierarchy() || letsPointerThrough(o)) return;
  if (hittable(o) && frame.placed().contains(point)) hit = &o;
  for (auto* child : o.transform().children()) collectHit(*child, frame.child(*child), point, hit);
}

/// The first object from `from` up through its parents with a live handler of kind H.
template <class H>
GameObject* handlerObject(GameObject* from) {
  for (GameObject* o = from; o; o = o->transform().parent())
    for (auto* h : o->getComponents<H>())
      if (live(h)) return o;
  return nullptr;
}

/// Runs fn on every live handler of kind H on the object. A handler may load a scene or
/// destroy the object, so each one is checked again just before it runs.
template <class H, class F>
void deliver(GameObject* o, F&& fn) {
  if (!o) return;
  std::vector<Ref<Component>> handlers;
  for (auto* h : o->getComponents<H>()) handlers.emplace_back(dynamic_cast<Component*>(h));
  for (auto& ref : handlers)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
}

}  // namespace

GameObject* EventSystem::raycast(const Vec2& position) const {
  std::vector<Canvas*> canvases = app_.findObjectsOfType<Canvas>();
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  GameObject* top = nullptr;
  for (Canvas* canvas : canvases) {
    // A canvas inside another is reached through its parent's walk.
    const GameObject* parent = canvas->gameObject().transform().parent();
    if (parent && parent->getComponentInParent<Canvas>()) continue;
    GameObject* hit = nullptr;
    collectHit(canvas->gameObject(), CanvasFrame{}.child(canvas->gameObject()), position / canvas->scaleFactor(), hit);
    if (hit) top = hit;
  }
  return top;
}

PointerEventData EventSystem::deliverable(Pointer& p) {
  PointerEventData data = p.data;
  data.delta = data.position - p.reported;
  p.reported = data.position;
  return data;
}

void EventSystem::pointerDown(int pointerId, const Vec2& position) {
  if (isPointerDown(pointerId)) pointerUp(pointerId, position);
  Pointer& p = pointers_[pointerId];
  p.data = PointerEventData{pointerId, position, Vec2(0.0f), position, false};
  p.reported = position;
  GameObject* hit = raycast(position);
  p.pressed = handlerObject<PointerDownHandler>(hit);
  p.clickable = handlerObject<PointerClickHandler>(hit);
  p.dragged = handlerObject<DragHandler>(hit);
  if (!p.pressed) p.pressed = handlerObject<PointerUpHandler>(hit);
  PointerEventData data = p.data;
  deliver<PointerDownHandler>(p.pressed.get(), [&](PointerDownHandler& h) { h.handlePointerDown(data); });
}

void EventSystem::pointerMove(int pointerId, const Vec2& position) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  p.data.position = position;
  GameObject* dragged = p.dragged.get();
  if (!dragged) return;
  if (!p.data.dragging && glm::length(position - p.data.pressPosition) >= dragThreshold) {
    p.data.dragging = true;
    PointerEventData data = deliverable(p);
    deliver<BeginDragHandler>(dragged, [&](BeginDragHandler& h) { h.handleBeginDrag(data); });
    it = pointers_.find(pointerId);  // a handler may have released the pointer
    if (it == pointers_.end()) return;
  }
  Pointer& q = it->second;
  if (q.data.dragging) {
    PointerEventData data = deliverable(q);
    deliver<DragHandler>(q.dragged.get(), [&](DragHandler& h) { h.handleDrag(data); });
  }
}

void EventSystem::pointerUp(int pointerId, const Vec2& position) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  if (position != it->second.data.position) pointerMove(pointerId, position);
  // Handlers may press again or reload the scene; work on a copy taken off the table.
  Pointer p = std::move(pointers_.at(pointerId));
  pointers_.erase(pointerId);
  PointerEventData data = deliverable(p);
  deliver<PointerUpHandler>(p.pressed.get(), [&](PointerUpHandler& h) { h.handlePointerUp(data); });
  GameObject* clickable = p.clickable.get();
  if (clickable && !data.dragging && handlerObject<PointerClickHandler>(raycast(position)) == clickable)
    deliver<PointerClickHandler>(clickable, [&](PointerClickHandler& h) { h.handlePointerClick(data); });
  if (data.dragging)
    deliver<EndDragHandler>(p.dragged.get(), [&](EndDragHandler& h) { h.handleEndDrag(data); });
}

}  // namespace tarrow
