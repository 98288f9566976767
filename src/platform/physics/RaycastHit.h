#pragma once

#include "platform/engine/Maths.h"

namespace tarrow {

class Collider;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the body the collider belongs to, if any
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0;  ///< world units from the ray's origin
};

/// Which colliders a query sees.
struct QueryFilter {
  bool includeTriggers = false;
  const Rigidbody* ignoreBody = nullptr;     ///< e.g. the caster's own body
  const Collider* ignoreCollider = nullptr;
};

}  // namespace tarrow
