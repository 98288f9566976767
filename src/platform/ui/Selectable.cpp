#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace tarrow {

namespace {

/// Where an object comes in drawing order: the sorting order of its outermost canvas, its
/// root's place among the objects, then its sibling index at each level down. A later path
/// is drawn later; a path that starts with another is drawn inside it.
std::vector<int64_t> drawPath(const GameObject& object, const std::vector<GameObject*>& all) {
  std::vector<int64_t> path;
  const GameObject* o = &object;
  int64_t sortingOrder = 0;
  for (;; o = o->transform().parent()) {
    if (auto* canvas = o->getComponent<Canvas>()) sortingOrder = canvas->sortingOrder();
    const GameObject* parent = o->transform().parent();
    if (!parent) break;
    const auto& siblings = parent->transform().children();
    path.push_back(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
  }
  path.push_back(std::find(all.begin(), all.end(), o) - all.begin());
  path.push_back(sortingOrder);
  std::reverse(path.begin(), path.end());
  return path;
}

bool catchesTouches(const Graphic& g) {
  if (!g.blocksTouches() || !g.raycastTarget()) return false;
  for (const GameObject* o = &g.gameObject(); o; o = o->transform().parent())
    for (auto* group : o->getComponents<CanvasGroup>())
      if (group->isActiveAndEnabled() && !group->blocksRaycasts()) return false;
  return true;
}

/// The screen area of an object: its own rectangle or the nearest one above it; empty when
/// there is none (then it stands for the whole screen).
std::optional<Rect> screenArea(const GameObject& o) {
  if (auto* rect = o.getComponentInParent<RectTransform>()) return rect->screenRect();
  return std::nullopt;
}

bool overlaps(const std::optional<Rect>& a, const std::optional<Rect>& b) { return !a || !b || a->overlaps(*b); }

}  // namespace

bool Selectable::canOperate() const {
  if (!interactable_ || !isActiveAndEnabled()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->transform().parent())
    for (auto* group : o->getComponents<CanvasGroup>())
      if (group->isActiveAndEnabled() && !group->interactable()) return false;
  return !coveredByPanel();
}

bool Selectable::coveredByPanel() const {
  World& world = gameObject().world();
  std::vector<int64_t> mine;
  std::vector<GameObject*> all;
  std::optional<Rect> area;
  for (const Graphic* panel : world.findObjectsOfType<Graphic>()) {
    if (!catchesTouches(*panel)) continue;
    if (all.empty()) {
      all = world.objects();
      mine = drawPath(gameObject(), all);
      area = screenArea(gameObject());
    }
    std::vector<int64_t> theirs = drawPath(panel->gameObject(), all);
    bool inside = theirs.size() >= mine.size() && std::equal(mine.begin(), mine.end(), theirs.begin());
    if (!inside && theirs > mine && overlaps(area, screenArea(panel->gameObject()))) return true;
  }
  return false;
}

}  // namespace tarrow
