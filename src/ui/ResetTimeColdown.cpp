#include "ui/ResetTimeColdown.h"

#include "platform/engine/App.h"
#include "profile/StoredKeys.h"

namespace tarrow {

void ResetTimeColdown::Start() {
  timeColdown = app().settings().getFloat(keys::timeColdownsx);
  started_ = true;
}

void ResetTimeColdown::Update() { timeColdown -= static_cast<float>(app().deltaTime()); }

void ResetTimeColdown::OnDisable() {
  // Disabled before it ever started (its scene closed in the first frame): the stored time was
  // never read, and storing the placeholder would replace it.
  if (!started_) return;
  app().settings().setFloat(keys::timeColdownsx, timeColdown);
  app().log().infof("salve {}", timeColdown);
}

}  // namespace tarrow
