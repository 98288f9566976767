#pragma once
// One item slot of a shop page or the emote panel: its lock picture and its input group. A
// slot the player owns is usable ("liberar"); any other is locked ("cadear").
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace tarrow {

class ativarItemLoja : public Component {
 public:
  Ref<Image> img_cadeado;  ///< the lock picture; a slot without one is only locked or unlocked
  Ref<CanvasGroup> canvas;
  Ref<Image> icon;
  int id = 0;
  int idLoja = 0;  ///< the item's id in its owned-item list (pools: the skin's index in `skins`)

  void liberar() { setUsable(true); }
  void cadear() { setUsable(false); }
  bool usable() const { return canvas && canvas->interactable(); }
  /// Shows the lock picture for the state and makes the slot usable or not.
  void show(bool unlocked, const std::string& icon_ativo, const std::string& icon_inativo) {
    if (auto* lock = img_cadeado.get()) lock->setSprite(unlocked ? icon_ativo : icon_inativo);
    setUsable(unlocked);
  }

 private:
  void setUsable(bool on) {
    if (auto* group = canvas.get()) {
      group->setInteractable(on);
      group->setBlocksRaycasts(on);
    }
  }
};

}  // namespace tarrow
