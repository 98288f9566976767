/*
 * Checks how floats are packed into 16-bit integers for the network and unpacked again, and how
 * much precision that costs. Three scales are covered: a generic one limited to ±1000, a finer
 * movement one limited to ±2, and one whose limit the caller passes. Encoder and decoder must use
 * the same limit, or the value comes back scaled wrongly. The last case sends a vector through a
 * stream writer and reader.
 */
#include "match/NetworkCompression.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace tarrow {
namespace {

struct GenericCase {
  float value;
  int16_t encoded;
  float decoded;
  bool warns;
};

TEST(NetworkCompressionTest, GenericRuleMatchesTheFigures) {
  // Scaling truncates toward zero: 1.0 × 32.767 gives 32, which decodes to 0.97659, and -0.01
  // vanishes to 0. Exactly ±1000 is still in range; beyond it the value is clamped and one warning
  // logged.
  const GenericCase cases[] = {
      {1.0f, 32, 0.97659f, false},         {0.5f, 16, 0.48830f, false},
      {123.456f, 4045, 123.44738f, false}, {-0.01f, 0, 0.0f, false},
      {359.99f, 11795, 359.96585f, false}, {1000.0f, 32766, 999.96948f, false},
      {1500.0f, 32766, 999.96948f, true},  {-1000.0f, -32766, -999.96948f, false},
      {-1500.0f, -32766, -999.96948f, true}, {-123.456f, -4045, -123.44738f, false},
  };
  for (const auto& c : cases) {
    // A fresh log for each case keeps the expected warning count at 0 or 1.
    Log log;
    int16_t s = NetworkCompression::FloatToShort(c.value, &log);
    EXPECT_EQ(s, c.encoded) << c.value;
    EXPECT_NEAR(NetworkCompression::ShortToFloat(s), c.decoded, 1e-4f) << c.value;
    EXPECT_EQ(log.count("is outside the MaxGenericFloatValue range. Consider increasing this value."), c.warns ? 1u : 0u)
        << c.value;
  }
  Log log;
  NetworkCompression::FloatToShort(1500.0f, &log);
  EXPECT_TRUE(log.contains("Warning: Float 1500 is outside")) << log.lines().front().text;
}

TEST(NetworkCompressionTest, GenericFactorIsTheNearestFloatTo32_767) {
  EXPECT_EQ(NetworkCompression::FloatToShort(1000.0f), 32766) << "not 32767: the factor is 32.766998…";
  // Converting NaN to an integer is undefined in C++, so every encoder has to map it to 0
  // explicitly.
  EXPECT_EQ(NetworkCompression::FloatToShort(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(NetworkCompression::FloatToShortMovement(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(NetworkCompression::FloatToShort(std::numeric_limits<float>::quiet_NaN(), 5.0f), 0);
}

TEST(NetworkCompressionTest, MovementAndExplicitRangeRules) {
  EXPECT_EQ(NetworkCompression::FloatToShortMovement(2.0f), 32767);
  EXPECT_FLOAT_EQ(NetworkCompression::ShortToFloatMovement(32767), 2.0f);
  EXPECT_EQ(NetworkCompression::FloatToShortMovement(-2.5f), -32767);
  EXPECT_EQ(NetworkCompression::FloatToShortMovement(3.0f), 32767);
  // 0.3 × 16383.5 is 4915.05, cut to 4915.
  EXPECT_EQ(NetworkCompression::FloatToShortMovement(0.3f), 4915);
  EXPECT_NEAR(NetworkCompression::ShortToFloatMovement(4915), 0.29999694f, 1e-7f);
  EXPECT_EQ(NetworkCompression::FloatToShort(10.0f, 5.0f), 32767);
  EXPECT_EQ(NetworkCompression::FloatToShort(-10.0f, 5.0f), -32767);
  // The factor is 32767 / 5 = 6553.4, so 2.5 becomes 16383.5 and loses its half.
  EXPECT_EQ(NetworkCompression::FloatToShort(2.5f, 5.0f), 16383);
  EXPECT_NEAR(NetworkCompression::ShortToFloat(16383, 5.0f), 2.49992f, 1e-4f);
  EXPECT_EQ(NetworkCompression::c_MaxMovementFloatValue, 2.0f);
  EXPECT_EQ(NetworkCompression::c_MaxGenericFloatValue, 1000.0f);
}

TEST(NetworkCompressionTest, CompressedVectorTravelsAsThreeShortsAndAWrongTypeEndsTheRead) {
  net::StreamWriter out;
  NetworkCompression::SendCompressedVector3(out, Vec3(1.0f, -0.5f, 359.99f));
  EXPECT_EQ(out.count(), 3);
  out.write(1.0f);  // not a short
  net::StreamReader in(out.data());
  Vec3 v(7.0f);
  ASSERT_TRUE(NetworkCompression::ReceiveCompressedVector3(in, v));
  EXPECT_NEAR(v.x, 0.97659f, 1e-4f);
  EXPECT_NEAR(v.y, -0.48830f, 1e-4f);
  EXPECT_NEAR(v.z, 359.96585f, 1e-4f);
  // A failed read must leave the caller's vector as it was.
  Vec3 untouched(7.0f);
  EXPECT_FALSE(NetworkCompression::ReceiveCompressedVector3(in, untouched));
  EXPECT_EQ(untouched, Vec3(7.0f));
}

}  // namespace
}  // namespace tarrow
