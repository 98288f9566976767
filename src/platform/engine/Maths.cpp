/*
 * Implements stateless vector, quaternion and angle helpers on glm. Euler angles and turn limits
 * are in degrees, with radians used only inside. Interpolation factors pass through clamp01, so
 * values outside 0 to 1 stop at an end. Small thresholds guard divisions by a vector's length.
 */
#include "platform/engine/Maths.h"

#include <algorithm>
#include <cmath>

namespace tarrow::maths {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float roundHalfEven(float v) { return std::nearbyint(v); }  // default FE_TONEAREST is half-even

int roundToInt(float v) { return static_cast<int>(roundHalfEven(v)); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
  // Snapping prevents overshoot: from 0 to 1 in steps of 0.3 gives 0.3, 0.6, 0.9, then exactly 1.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 toTarget = target - current;
  float remaining = glm::length(toTarget);
  // The second test avoids dividing by zero when the points coincide and maxDistance is negative.
  if (remaining <= maxDistance || remaining < 1e-6f) return target;
  return current + toTarget / remaining * maxDistance;
}

Quat rotateTowards(const Quat& current, const Quat& target, float maxDegrees) {
  float remaining = angle(current, target);
  if (remaining < 1e-4f) return target;
  // With 90 degrees left and a limit of 30, the factor is 1/3.
  return slerp(current, target, std::min(1.0f, maxDegrees / remaining));
}

float magnitude(const Vec3& v) { return glm::length(v); }
float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

Vec3 normalized(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0.0f);
}

Vec3 slerpVector(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  float len = la + (lb - la) * t;
  // A vector of no length has no direction, so there is no arc to follow.
  if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  // Rounding can push the dot product just past 1, where acos gives NaN.
  float cosAngle = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(cosAngle);
  if (theta < 1e-5f) return na * len;
  Vec3 axisDir;
  if (cosAngle < -0.99999f) {
    // Opposite directions: any perpendicular gives a valid arc.
    Vec3 ortho = std::fabs(na.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // The double cross product keeps the part of ortho at right angles to na; the choice above
    // avoids an axis nearly parallel to na.
    axisDir = glm::normalize(glm::cross(glm::cross(na, ortho), na));
  } else {
    // Nearly parallel directions leave no usable perpendicular in float: keep the direction.
    Vec3 perpendicular = nb - na * cosAngle;
    float perpendicularLength = glm::length(perpendicular);
    if (perpendicularLength < 1e-6f) return na * len;
    axisDir = perpendicular / perpendicularLength;
  }
  float phi = theta * t;
  // Halfway from (2,0,0) to (0,4,0), the length is 3 and phi 45 degrees, giving about (2.12, 2.12,
  // 0).
  return (na * std::cos(phi) + axisDir * std::sin(phi)) * len;
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  Quat end = b;
  // q and -q are the same rotation; flipping one when the dot product is negative selects the
  // shorter arc.
  if (glm::dot(a, b) < 0.0f) end = -b;
  return glm::normalize(glm::slerp(a, end, t));
}

float dot(const Quat& a, const Quat& b) { return glm::dot(a, b); }

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, normalized(axis));
}

Quat fromEuler(const Vec3& degrees) {
  Quat qx = angleAxis(degrees.x, Vec3(1, 0, 0));
  Quat qy = angleAxis(degrees.y, Vec3(0, 1, 0));
  Quat qz = angleAxis(degrees.z, Vec3(0, 0, 1));
  // The rightmost factor acts first. toEuler relies on this order, so the two must change
  // together.
  return glm::normalize(qy * qx * qz);
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360 in float, which must become 0. An
  // ordinary -90 becomes 270 above.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 toEuler(const Quat& qIn) {
  // Rotation matrix of R = Ry * Rx * Rz; read the angles back in that order.
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);  // -R(1,2)
  float x = std::asin(sinX);
  float y, z;
  // Near a pitch of 90 degrees either way, yaw and roll turn about the same axis and cannot be
  // told apart.
  if (std::fabs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R(0,2), R(2,2)
    z = std::atan2(m[0][1], m[1][1]);  // R(1,0), R(1,1)
  } else {
    // Gimbal lock: fold the roll into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalized(forward);
  if (glm::length(f) < 1e-6f) return identity();
  Vec3 r = glm::cross(up, f);
  // A forward along up leaves no cross product, so the X axis replaces up.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

float angle(const Quat& a, const Quat& b) {
  // The absolute value treats q and -q as equal, and the cap keeps acos in range. The dot product
  // is the cosine of half the angle, hence the doubling below.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

}  // namespace tarrow::maths
