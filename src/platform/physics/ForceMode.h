#pragma once

namespace tarrow {

/// How a force or torque given to a Rigidbody is applied.
enum class ForceMode {
  Force,           ///< newtons, spread over the next physics step (mass matters)
  Acceleration,    ///< units/s², over the next physics step (mass ignored)
  Impulse,         ///< newton-seconds, at once (mass matters)
  VelocityChange,  ///< units/s, at once (mass ignored)
};

}  // namespace tarrow
