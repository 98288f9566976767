/*
 * A plain aggregate that starts as opaque white, with compile-time named colours listed in r, g,
 * b, a order.
 */
#pragma once
// An RGBA colour with components in [0, 1].

namespace tarrow {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  // Compares all four floats exactly, without tolerance.
  bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace tarrow
