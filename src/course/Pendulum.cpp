/*
 * Computes the angle afresh from the clock each frame, so no error builds up; random 0.5 with
 * speed 1.5 puts the swing 0.75 radians ahead.
 */
#include "course/Pendulum.h"

#include <cmath>

#include "platform/engine/App.h"

namespace tarrow {

void Pendulum::Awake() {
  if (randomStart) random = app().random().range(0.0f, 1.0f);
}

void Pendulum::Update() {
  float angle = limit * std::sin(static_cast<float>(app().time()) + random * speed);
  if (z) transform().setLocalRotation(maths::angleAxis(angle, Vec3(0, 0, 1)));
  if (y) transform().setLocalRotation(maths::angleAxis(angle, Vec3(0, 1, 0)));
  if (x) transform().setLocalRotation(maths::angleAxis(angle, Vec3(1, 0, 0)));
}

}  // namespace tarrow
