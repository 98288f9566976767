#include "platform/crypto/SecureRandom.h"

#include <cstdint>
#include <limits>
#include <random>

#include <openssl/rand.h>

namespace tarrow {

namespace {
uint32_t secureWord() {
  uint32_t word = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&word), sizeof word) == 1) return word;
  // OpenSSL could not seed itself: the kernel's generator is the next best source.
  std::random_device device;
  return device();
}
}  // namespace

int secureRandomBelow(int bound) {
  if (bound <= 1) return 0;
  const uint32_t n = static_cast<uint32_t>(bound);
  // Reject the top values that would make some results more likely than others.
  const uint32_t limit = std::numeric_limits<uint32_t>::max() - std::numeric_limits<uint32_t>::max() % n;
  uint32_t word;
  do word = secureWord();
  while (word >= limit);
  return static_cast<int>(word % n);
}

}  // namespace tarrow
