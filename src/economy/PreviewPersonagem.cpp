/*
 * Turns the button's lasting double-tap flag into a single opening of the shop, acting only on the
 * frame where the flag goes from false to true.
 */
#include "economy/PreviewPersonagem.h"

#include "economy/Loja.h"
#include "platform/engine/App.h"
#include "platform/kit/TouchButton.h"

namespace tarrow {

void PreviewPersonagem::Update() {
  TouchButton* button = toque.get();
  const bool doubleTap = button && button->IsDoubleTap;
  if (doubleTap && !raised_) {
    app().log().info("dei 2 click");
    if (auto* page = painelSkins.get()) page->setActive(true);
    if (auto* shop = loja.get()) shop->Abrir();
  }
  raised_ = doubleTap;
}

}  // namespace tarrow
