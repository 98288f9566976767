/*
 * Shows the matching medal for positions 1 to 3; other positions, or a row without an icon, are
 * left unchanged.
 */
#include "profile/ListRankUI.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tarrow {

void ListRankUI::setMedal(int position) {
  const std::string* medal = position == 1 ? &icon_1 : position == 2 ? &icon_2 : position == 3 ? &icon_3 : nullptr;
  if (!medal || !icon) return;
  icon->setSprite(*medal);
  icon->gameObject().setActive(true);
}

}  // namespace tarrow
