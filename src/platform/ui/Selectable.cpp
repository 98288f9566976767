#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace tarrow {

bool Selectable::canOperate() const {
  if (!interactable_ || !isActiveAndEnabled()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->transform().parent())
    for (auto* group : o->getComponents<CanvasGroup>())
      if (group->isActiveAndEnabled() && !group->interactable()) return false;
  return true;
}

}  // namespace tarrow
