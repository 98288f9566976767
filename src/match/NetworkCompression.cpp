/*
 * Converts floats to 16-bit integers by scaling and truncating, and back by dividing by the same
 * factor, with the vector calls sending or reading three generic values in x, y, z order.
 */
#include "match/NetworkCompression.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace tarrow {

namespace {
/// Toward zero; NaN (which no comparison catches) becomes 0 instead of an undefined cast.
int16_t truncated(float scaled) {
  if (std::isnan(scaled)) return 0;
  // Clamped before the cast, since casting a float outside the int16 range is undefined.
  return static_cast<int16_t>(std::trunc(std::clamp(scaled, -32768.0f, 32767.0f)));
}
}  // namespace

int16_t NetworkCompression::FloatToShortMovement(float value) {
  if (value < -c_MaxMovementFloatValue) return -32767;
  return truncated(std::min(value, c_MaxMovementFloatValue) * kMovementFactor);
}

int16_t NetworkCompression::FloatToShort(float value, float maxFloatValue) {
  // maxFloatValue must be above 0: it is divided by, and clamp needs its lower bound not above the
  // upper.
  if (std::isnan(value)) return 0;
  return truncated(std::clamp(value, -maxFloatValue, maxFloatValue) * (32767.0f / maxFloatValue));
}

int16_t NetworkCompression::FloatToShort(float value, Log* log) {
  if ((value > c_MaxGenericFloatValue || value < -c_MaxGenericFloatValue) && log)
    log->warningf("Warning: Float {} is outside the MaxGenericFloatValue range. Consider increasing this value.", value);
  // The same result as exactly −1000 gives, whose product of about −32766.998 truncates to −32766.
  if (value < -c_MaxGenericFloatValue) return -32766;
  if (std::isnan(value)) return 0;
  // 1.0 scales to 32.767, travels as 32 and reads back as about 0.977.
  return truncated(std::min(value, c_MaxGenericFloatValue) * kGenericFactor);
}

float NetworkCompression::ShortToFloatMovement(int16_t value) { return value / kMovementFactor; }

float NetworkCompression::ShortToFloat(int16_t value, float maxValue) { return value / (32767.0f / maxValue); }

float NetworkCompression::ShortToFloat(int16_t value) { return value / kGenericFactor; }

void NetworkCompression::SendCompressedVector3(net::StreamWriter& stream, const Vec3& vector, Log* log) {
  stream.write(FloatToShort(vector.x, log));
  stream.write(FloatToShort(vector.y, log));
  stream.write(FloatToShort(vector.z, log));
}

bool NetworkCompression::ReceiveCompressedVector3(net::StreamReader& stream, Vec3& vector) {
  int16_t x = 0, y = 0, z = 0;
  if (!stream.read(x) || !stream.read(y) || !stream.read(z)) return false;
  vector = Vec3(ShortToFloat(x), ShortToFloat(y), ShortToFloat(z));
  return true;
}

}  // namespace tarrow
