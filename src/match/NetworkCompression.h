#pragma once
// Squeezes stream floats into 16-bit integers: the generic range ±1000 (positions, Euler
// angles, animation values; step about 0.0305) and the movement range ±2. Every vector on a
// match stream travels as three generic 16-bit values, x, y, z.
#include <cstdint>

#include "platform/engine/Maths.h"

namespace tarrow {

class Log;
namespace net {
class StreamReader;
class StreamWriter;
}  // namespace net

class NetworkCompression {
 public:
  static constexpr float c_MaxMovementFloatValue = 2.0f;
  static constexpr float c_MaxGenericFloatValue = 1000.0f;

  /// Below −2 gives −32767; otherwise min(value, 2) × 16383.5, truncated. NaN gives 0.
  static int16_t FloatToShortMovement(float value);
  /// Clamped to ±maxFloatValue, times 32767 ÷ maxFloatValue, truncated. NaN gives 0.
  static int16_t FloatToShort(float value, float maxFloatValue);
  /// The generic rule: outside ±1000 logs the range warning (when a log is given); below
  /// −1000 gives −32766, otherwise min(value, 1000) × 32.767, truncated. NaN gives 0.
  static int16_t FloatToShort(float value, Log* log = nullptr);
  static float ShortToFloatMovement(int16_t value);
  static float ShortToFloat(int16_t value, float maxValue);
  static float ShortToFloat(int16_t value);

  /// Three generic values x, y, z.
  static void SendCompressedVector3(net::StreamWriter& stream, const Vec3& vector, Log* log = nullptr);
  /// Reads three 16-bit values, each divided by 32.767; false (vector untouched) on a wrong type.
  static bool ReceiveCompressedVector3(net::StreamReader& stream, Vec3& vector);

 private:
  static constexpr float kGenericFactor = 32.767f;  // the nearest 32-bit float, 32.766998…
  static constexpr float kMovementFactor = 16383.5f;
};

}  // namespace tarrow
