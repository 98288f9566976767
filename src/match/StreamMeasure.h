#pragma once
// How the stream readers rebuild a rotation and measure how far their copy is from what they
// were sent (distance, angle, lag): the player controllers and the locomotion mirror read the
// same way, so they share these.
#include <algorithm>
#include <cmath>

#include "platform/engine/Maths.h"

namespace tarrow::streammeasure {

/// π ÷ 180 as the readers use it, a 32-bit float.
inline constexpr float kDegToRad = 0.017453292f;

/// The rotation from streamed Euler angles in degrees (each taken to radians and back).
inline Quat rotationFromEuler(const Vec3& degrees) { return maths::fromEuler(degrees * kDegToRad * maths::kRadToDeg); }

/// Degrees between two rotations: 0 once they are closer than the dot-product threshold.
inline float angleBetween(const Quat& a, const Quat& b) {
  float d = std::min(std::abs(maths::dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * 57.29578f;
}

/// Seconds from writing to reading: |service clock − the update's sent server time|.
inline float lag(double serviceClock, double sentServerTime) {
  return static_cast<float>(std::abs(serviceClock - sentServerTime));
}

}  // namespace tarrow::streammeasure
