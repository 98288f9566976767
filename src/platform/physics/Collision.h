#pragma once
// What a solid contact hook receives. Normals point from the other collider toward the
// receiver's own, so a body resting on the floor sees (0, 1, 0).
#include <vector>

#include "platform/engine/Maths.h"

namespace tarrow {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vec3 point{0.0f};       ///< world position, midway between the two surfaces
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float separation = 0;   ///< world units, negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;     ///< the other collider
  Rigidbody* rigidbody = nullptr;   ///< the body the other collider belongs to, if any
  GameObject* gameObject = nullptr; ///< the other collider's object
  Vec3 relativeVelocity{0.0f};      ///< other body's velocity minus this one's, units/s
  std::vector<ContactPoint> contacts;
};

}  // namespace tarrow
