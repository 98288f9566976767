#pragma once
// The per-App random generator. Seeded, so a run can be repeated exactly.
#include <cstdint>
#include <random>

namespace tarrow {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }

  /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  /// Float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  /// Float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  uint64_t next() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace tarrow
