/*
 * A coroutine that applies a mass-scaled force once per frame and looks the body up again each
 * time, since it may disappear between frames.
 */
#include "match/PushDown.h"

#include "platform/engine/App.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

Routine pushDown(App& app, Ref<Rigidbody> body, float forcePerKg, float time) {
  co_await nextFrame();
  float elapsed = 0.0f;
  while (elapsed < time) {
    if (Rigidbody* b = body.get()) b->addForce(Vec3(0.0f, -forcePerKg * b->mass(), 0.0f));
    elapsed += static_cast<float>(app.deltaTime());
    if (elapsed >= time) break;
    co_await nextFrame();
  }
}

}  // namespace tarrow
