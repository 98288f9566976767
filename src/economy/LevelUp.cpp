/*
 * Opens the level-up panel and writes the three given numbers into it, skipping any reference that
 * is unset.
 */
#include "economy/LevelUp.h"

#include <string>

#include "platform/ui/Text.h"

namespace tarrow {

void LevelUp::receber(int level, int gold, int gema) {
  if (auto* p = panel.get()) p->setActive(true);
  if (auto* t = txt_level.get()) t->setText(std::to_string(level));
  if (auto* t = txt_gold.get()) t->setText(std::to_string(gold));
  if (auto* t = txt_gema.get()) t->setText(std::to_string(gema));
}

}  // namespace tarrow
