#pragma once
// The maths the game relies on: vectors and quaternions (glm underneath) and the few
// helpers whose exact behaviour game rules depend on.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tarrow {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;  // w, x, y, z

namespace maths {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

inline Quat identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

float clamp01(float v);
/// Rounds to the nearest integer, halves to the even neighbour (2.5 → 2, 3.5 → 4).
float roundHalfEven(float v);
int roundToInt(float v);

/// Interpolates direction (along the arc) and length (linearly) between a and b, t clamped.
Vec3 slerpVector(const Vec3& a, const Vec3& b, float t);
/// Shortest-path quaternion slerp, t clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);
float dot(const Quat& a, const Quat& b);
/// Rotation from Euler angles in degrees, applied Z first, then X, then Y (yaw outermost).
Quat fromEuler(const Vec3& degrees);
/// The inverse of fromEuler: each angle in [0, 360).
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation turning +Z toward forward with +Y as close as possible to up.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
float lerp(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
float moveTowards(float current, float target, float maxDelta);
/// Straight toward target by at most maxDistance, arriving exactly when within it.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
/// Turns toward target by at most maxDegrees (slerp by step ÷ remaining angle, capped at 1).
Quat rotateTowards(const Quat& current, const Quat& target, float maxDegrees);
float distance(const Vec3& a, const Vec3& b);
float magnitude(const Vec3& v);
Vec3 normalized(const Vec3& v);
/// Angle in degrees between two rotations.
float angle(const Quat& a, const Quat& b);

}  // namespace maths
}  // namespace tarrow
