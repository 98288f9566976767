#pragma once
// An axis-aligned rectangle (canvas units or screen pixels, y up).
#include "platform/engine/Maths.h"

namespace tarrow {

struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  bool operator==(const Rect&) const = default;

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  /// Edges included.
  bool contains(const Vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  /// Whether the two share any point, edges included.
  bool overlaps(const Rect& o) const { return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y; }
};

}  // namespace tarrow
