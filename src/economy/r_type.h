#pragma once
// Prize types shared by the reward presentation, the cooldown chest and the wheel pieces.
#include <optional>
#include <string_view>

namespace tarrow {

enum class r_type { coin = 0, cristal = 1, skin = 2, exp = 3, acessorios = 4, emoji = 5, avatar = 6, diversos = 7 };

/// The type of a stored number; empty outside 0–7.
inline std::optional<r_type> rTypeOf(int value) {
  if (value < 0 || value > 7) return std::nullopt;
  return static_cast<r_type>(value);
}

}  // namespace tarrow
