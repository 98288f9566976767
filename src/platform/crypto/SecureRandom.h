#pragma once
// Uniform choices from the system's cryptographic generator, for values that act as
// credentials (account codes, reward codes).

namespace tarrow {

/// A uniform integer in [0, bound); 0 when bound <= 1.
int secureRandomBelow(int bound);

}  // namespace tarrow
