#include "platform/ui/Selectable.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace tarrow {

namespace {

/// Where an object comes in drawing order: its root's place among the objects, then its
/// sibling index at each level down. A later path is drawn later; a path that starts with
/// another is drawn inside it.
std::vector<size_t> drawPath(const GameObject& object, const std::vector<GameObject*>& all) {
  std::vector<size_t> path;
  const GameObject* o = &object;
  for (; const GameObject* parent = o->transform().parent(); o = parent) {
    const auto& siblings = parent->transform().children();
    path.push_back(static_cast<size_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin()));
  }
  path.push_back(static_cast<size_t>(std::find(all.begin(), all.end(), o) - all.begin()));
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
  std::vector<size_t> mine;
  std::vector<GameObject*> all;
  for (const Graphic* panel : world.findObjectsOfType<Graphic>()) {
    if (!catchesTouches(*panel)) continue;
    if (all.empty()) {
      all = world.objects();
      mine = drawPath(gameObject(), all);
    }
    std::vector<size_t> theirs = drawPath(panel->gameObject(), all);
    bool inside = theirs.size() >= mine.size() && std::equal(mine.begin(), mine.end(), theirs.begin());
    if (!inside && theirs > mine) return true;
  }
  return false;
}

}  // namespace tarrow
