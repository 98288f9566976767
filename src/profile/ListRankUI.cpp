/*
 * Builds the ranking row as a hidden-medal template and later turns the medal on for the leading
 * positions. The picture names are set once in buildTemplate, and setMedal picks among them.
 */
#include "profile/ListRankUI.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tarrow {

void ListRankUI::setMedal(int position) {
  const std::string* medal = position == 1 ? &icon_1 : position == 2 ? &icon_2 : position == 3 ? &icon_3 : nullptr;
  // Position 4 and beyond, or a row without a medal image, leaves the row untouched; a medal
  // already shown is not hidden again.
  if (!medal || !icon) return;
  icon->setSprite(*medal);
  icon->gameObject().setActive(true);
}

GameObject* ListRankUI::buildTemplate(App& app) {
  GameObject* root = app.createObject("RankRow");
  auto* row = root->addComponent<ListRankUI>();
  row->nome = app.createObject("nome", root)->addComponent<Text>();
  row->rank = app.createObject("rank", root)->addComponent<Text>();
  row->trofeu = app.createObject("trofeu", root)->addComponent<Text>();
  row->icon_1 = "medal_gold";
  row->icon_2 = "medal_silver";
  row->icon_3 = "medal_bronze";
  GameObject* medal = app.createObject("icon", root);
  row->icon = medal->addComponent<Image>();
  // Medal and badge start inactive, so a row shows them only once something activates them.
  medal->setActive(false);
  GameObject* badge = app.createObject("verificado", root);
  row->verificado = badge->addComponent<Image>();
  row->verificado->setSprite("verified");
  badge->setActive(false);
  row->avatar = app.createObject("avatar", root)->addComponent<Image>();
  return root;
}

}  // namespace tarrow
