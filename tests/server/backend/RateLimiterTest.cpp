#include <gtest/gtest.h>

#include "server/backend/RateLimiter.h"

namespace tarrow::backend {
namespace {

TEST(RateLimiter, BudgetIsPerAddressAndRefillsOverTime) {
  RateLimiter limiter({3, 10, 86400, 1000});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(limiter.allowed("10.0.0.1", 0));
    limiter.charge("10.0.0.1", 0);
  }
  EXPECT_FALSE(limiter.allowed("10.0.0.1", 0));
  EXPECT_TRUE(limiter.allowed("10.0.0.2", 0));
  EXPECT_FALSE(limiter.allowed("10.0.0.1", 9.9));
  EXPECT_TRUE(limiter.allowed("10.0.0.1", 10));
  limiter.charge("10.0.0.1", 10);
  EXPECT_FALSE(limiter.allowed("10.0.0.1", 10));
  // A long pause refills up to the burst, never beyond it.
  EXPECT_TRUE(limiter.allowed("10.0.0.1", 1000));
  for (int i = 0; i < 3; ++i) limiter.charge("10.0.0.1", 1000);
  EXPECT_FALSE(limiter.allowed("10.0.0.1", 1000));
}

TEST(RateLimiter, AFloodOfAddressesDoesNotFreeAnActiveGuesser) {
  RateLimiter limiter({2, 100, 86400, 10});
  limiter.charge("guesser", 0);
  limiter.charge("guesser", 0);
  for (int i = 0; i < 8; ++i) limiter.charge("idle" + std::to_string(i), 0);
  // Later the idle ones have refilled and are dropped to make room; the guesser's debt stays
  // (1.5 misses refilled: one more spends it, where a forgotten address would have two).
  for (int i = 0; i < 5; ++i) limiter.charge("new" + std::to_string(i), 150);
  limiter.charge("guesser", 150);
  EXPECT_FALSE(limiter.allowed("guesser", 150));
}

}  // namespace
}  // namespace tarrow::backend
