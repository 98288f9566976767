/*
 * Drives the room creation card: the arrows step an index, and the matching select method writes
 * the texts, picture or room size. setOptions() has to run before sizes can be chosen, as it fills
 * the two parallel lists SelectMod() reads. The lobby panel takes the chosen course and size from
 * here when it requests a room.
 */
#include "lobby/mapas.h"

#include "lobby/Catalogue.h"

namespace tarrow {

void mapas::setOptions(const Catalogue& catalogue) {
  modos.clear();
  maxPlayersModo.clear();
  for (const RoomSizeOption& option : catalogue.roomSizes) {
    modos.push_back(option.modo);
    maxPlayersModo.push_back(option.maxPlayers);
  }
}

void mapas::SelectMapa(const Catalogue& catalogue, int id) {
  const ModGame* entry = catalogue.custom(id);
  if (!entry) return;
  if (auto* t = Sala_C_tituloTxt.get()) t->setText(entry->NameMod);
  if (auto* t = Sala_C_descricaoTxt.get()) t->setText(entry->DescriptionMod);
  if (auto* i = Sala_C_icon.get()) i->setSprite(entry->Icon);
}

void mapas::SelectMod(int id) {
  if (id < 0 || id >= static_cast<int>(modos.size()) || id >= static_cast<int>(maxPlayersModo.size())) return;
  if (auto* t = Sala_C_modoSelecionado.get()) t->setText(modos[static_cast<size_t>(id)]);
  maxPlayerSelectd = maxPlayersModo[static_cast<size_t>(id)];
}

void mapas::NextAndBackMapa(const Catalogue& catalogue, bool next) {
  int count = static_cast<int>(catalogue.modgame.size());
  // The index stops at the ends and does not wrap: with 4 courses it stays between 0 and 3.
  if (next && currentSelectMapa < count - 1) ++currentSelectMapa;
  else if (!next && currentSelectMapa > 0) --currentSelectMapa;
  SelectMapa(catalogue, currentSelectMapa);
}

void mapas::NextAndBackMod(bool next) {
  int count = static_cast<int>(modos.size());
  if (next && currentSelectMod < count - 1) ++currentSelectMod;
  else if (!next && currentSelectMod > 0) --currentSelectMod;
  SelectMod(currentSelectMod);
}

}  // namespace tarrow
