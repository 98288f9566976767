#pragma once
// The menu character's preview: an on-screen button lies over it, and a double tap on that
// button opens the shop on the skins page, so the player dresses the character they tapped.
#include "platform/engine/Component.h"

namespace tarrow {

class Loja;
class TouchButton;

class PreviewPersonagem : public Component {
 public:
  Ref<TouchButton> toque;       ///< the button over the preview
  Ref<Loja> loja;               ///< the shop screen it opens
  Ref<GameObject> painelSkins;  ///< the shop's skins page, shown with it

  /// Reads the button's double tap every frame. The tap stays raised for a second; the shop
  /// opens once when it rises, so a player who closes the shop within that second keeps it closed.
  void Update() override;

 private:
  bool raised_ = false;
};

}  // namespace tarrow
