/*
 * Reads the direction from the object's transform on each call.
 */
#include "platform/engine/Light.h"

#include "platform/engine/Transform.h"

namespace tarrow {

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace tarrow
