/*
 * Works out how many columns and rows of cells fit the widget's rectangle, then writes anchor,
 * pivot, size and position into each listed child. Paging moves by whole rows: the buttons change
 * the first shown row through scrollBy, which ends by arranging again. Arranging also runs on
 * enable and in every late update, so a position set by hand on a cell does not last.
 */
#include "platform/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace tarrow {

void GridLayout::Awake() {
  // The listeners hold a checked reference instead of a bare this, because a button may outlive
  // the layout.
  Ref<GridLayout> self(this);
  if (auto* b = previous.get())
    b->onClick.addListener([self] {
      if (auto* g = self.get()) g->scrollBy(-g->rowsThatFit());
    });
  if (auto* b = next.get())
    b->onClick.addListener([self] {
      if (auto* g = self.get()) g->scrollBy(g->rowsThatFit());
    });
}

std::vector<GameObject*> GridLayout::cells() const {
  std::vector<GameObject*> out;
  const auto& children = gameObject().transform().children();
  for (size_t i = static_cast<size_t>(std::max(skip, 0)); i < children.size(); ++i)
    if (!children[i]->isDestroyed() && (hideOverflow || children[i]->activeSelf())) out.push_back(children[i]);
  return out;
}

int GridLayout::columnCount() const {
  if (columns > 0) return columns;
  auto* rt = getComponent<RectTransform>();
  float width = rt ? rt->rect().width() * (1.0f - anchor.x) - start.x : cellSize.x;
  // The last cell needs no gap after it, hence the added spacing: width 320, cells 100 and spacing
  // 10 give 330 / 110 = 3 columns.
  return std::max(1, static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x))));
}

int GridLayout::rowsThatFit() const {
  auto* rt = getComponent<RectTransform>();
  if (!rt) return 1;
  float height = rt->rect().height() * anchor.y + start.y;
  return std::max(1, static_cast<int>(std::floor((height + spacing.y) / (cellSize.y + spacing.y))));
}

void GridLayout::scrollBy(int rows) {
  int total = (static_cast<int>(cells().size()) + columnCount() - 1) / columnCount();
  firstRow_ = std::clamp(firstRow_ + rows, 0, std::max(0, total - rowsThatFit()));
  arrange();
}

void GridLayout::arrange() {
  std::vector<GameObject*> list = cells();
  int across = columnCount();
  int total = (static_cast<int>(list.size()) + across - 1) / across;
  int fit = rowsThatFit();
  // Cells may have gone or the rectangle grown since the last scroll, so the first row is clamped
  // again.
  if (hideOverflow) firstRow_ = std::clamp(firstRow_, 0, std::max(0, total - fit));
  for (size_t i = 0; i < list.size(); ++i) {
    GameObject* cell = list[i];
    int row = static_cast<int>(i) / across, column = static_cast<int>(i) % across;
    if (hideOverflow) {
      bool inside = row >= firstRow_ && row < firstRow_ + fit;
      if (cell->activeSelf() != inside) cell->setActive(inside);
      row -= firstRow_;
    }
    auto* rt = cell->getComponent<RectTransform>();
    if (!rt) rt = cell->addComponent<RectTransform>();
    rt->setAnchor(anchor);
    rt->setPivot({0.0f, 1.0f});
    rt->setSizeDelta(cellSize);
    rt->setAnchoredPosition(start + Vec2(static_cast<float>(column) * (cellSize.x + spacing.x),
                                         -static_cast<float>(row) * (cellSize.y + spacing.y)));
  }
  if (auto* b = previous.get()) b->setInteractable(hideOverflow && firstRow_ > 0);
  if (auto* b = next.get()) b->setInteractable(hideOverflow && firstRow_ + fit < total);
}

}  // namespace tarrow
