#pragma once
// The weight of a push, shared by both player controllers: once the pushed velocity is set,
// the body is pressed down with an extra force per kilogram for the push's time, starting
// one frame later.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace tarrow {

class App;
class Rigidbody;

/// Adds −`forcePerKg` × mass along Y to `body` every frame for `time` game seconds.
Routine pushDown(App& app, Ref<Rigidbody> body, float forcePerKg, float time);

}  // namespace tarrow
