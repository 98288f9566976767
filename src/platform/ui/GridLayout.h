#pragma once
// Places the children of a widget in cells, row by row from a corner point: shop slots,
// ranking rows, mail, friends, server buttons. Rows that the game adds at run time (one per
// prize or player) take their places without any code laying them out. A list longer than its
// rectangle shows a page of rows at a time: with hideOverflow, rows outside the rectangle are
// hidden and the previous/next buttons scroll a page.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

class Button;

class GridLayout : public Component {
 public:
  Vec2 cellSize{100.0f, 100.0f};  ///< canvas units
  Vec2 spacing{0.0f};             ///< canvas units between cells
  /// The point of the widget's rectangle the cells hang from (0,1: its top-left corner) and
  /// where the first cell's top-left corner lies from it (canvas units, y up).
  Vec2 anchor{0.0f, 1.0f};
  Vec2 start{0.0f};
  int columns = 1;                ///< 0: as many as fit across
  int skip = 0;                   ///< leading children (a title, a close button) keep their own places
  /// The layout owns its children's shown flag: only the rows that fit are shown.
  bool hideOverflow = false;
  Ref<Button> previous, next;     ///< scroll a page up or down

  /// Puts every child in its cell now (it also runs every frame while shown).
  void arrange();
  int firstRow() const { return firstRow_; }
  /// Moves the shown rows by `rows`, kept within the list.
  void scrollBy(int rows);
  /// Rows that fit the rectangle (at least one).
  int rowsThatFit() const;
  int columnCount() const;

 protected:
  void Awake() override;
  void OnEnable() override { arrange(); }
  void LateUpdate() override { arrange(); }

 private:
  std::vector<GameObject*> cells() const;
  int firstRow_ = 0;
};

}  // namespace tarrow
