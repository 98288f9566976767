/*
 * Draws from one shared engine, so an added or removed draw shifts later results for the same
 * seed.
 */
#include "platform/engine/Random.h"

namespace tarrow {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // This distribution includes its upper bound, so range(0, 3) yields 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<double> d(0.0, 1.0);
  double u = d(engine_);
  return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * u);
}

}  // namespace tarrow
