#pragma once
// The on-screen control layout editor ("__editarhud"): the player drags the listed controls
// to new places and sets one size and one opacity for all of them; every change is stored
// at once and shown on every control. Leaving goes through "loading" back to the menu.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class DragTransform;
class Slider;

class configHud : public Component {
 public:
  // Slider ranges. The size is a divisor of the design scale: 0.5 doubles the controls, 2 halves
  // them. Opacity stops short of 0 so that no control can be made invisible.
  static constexpr float kMinTamanho = 0.5f, kMaxTamanho = 2.0f;
  static constexpr float kMinOpacidade = 0.2f, kMaxOpacidade = 1.0f;

  std::vector<Ref<DragTransform>> btns;  ///< the controls shown in the editor
  Ref<Slider> opacidade;                 ///< opacity slider
  Ref<Slider> tamanho;                   ///< size slider (shows the stored size)
  std::string scene = "loading";         ///< where leaving goes

  void Sair();
  void Tamanho(float tmh);
  void Opacidade();
  void Reset();

 protected:
  void Start() override;

 private:
  void applyAll();
  void showStored();
};

}  // namespace tarrow
