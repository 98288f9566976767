#include "course/MovableObs.h"

#include "platform/engine/App.h"

namespace tarrow {

void MovableObs::Awake() {
  startPos = transform().position();
  transform().translate(axis() * offset);
}

void MovableObs::Update() {
  float p = glm::dot(transform().position(), axis());
  float start = glm::dot(startPos, axis());
  // The test comes before the step, so an end may be overshot by one frame's step.
  if (isForward && p >= start + distance) isForward = false;
  else if (!isForward && p <= start) isForward = true;
  else transform().translate(axis() * (speed * static_cast<float>(app().deltaTime())) * (isForward ? 1.0f : -1.0f));
}

}  // namespace tarrow
