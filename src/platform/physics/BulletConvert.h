#pragma once
// Conversions between the engine's maths types and Bullet's. Only physics sources include
// this header, so Bullet stays out of the game's view.
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Maths.h"

namespace tarrow::physics {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& position, const Quat& rotation) {
  return btTransform(toBt(rotation), toBt(position));
}

}  // namespace tarrow::physics
