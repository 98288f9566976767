/*
 * Each change is written to the settings first, and then the listed controls re-read them through
 * DragTransform::att(). The controls and this editor therefore share no state beyond those keys
 * and the edit flag set in Start().
 */
#include "ui/configHud.h"

#include "platform/engine/App.h"
#include "platform/ui/Slider.h"
#include "profile/StoredKeys.h"
#include "ui/DragTransform.h"

namespace tarrow {

void configHud::Start() {
  for (auto& b : btns)
    if (auto* d = b.get()) d->edit = true;
  showStored();
}

/// The sliders start at the stored values (full size and opacity when none), without acting.
void configHud::showStored() {
  auto& settings = app().settings();
  if (auto* s = tamanho.get())
    s->setValue(settings.hasKey(keys::tamanhoBtn) ? settings.getFloat(keys::tamanhoBtn) : 1.0f, false);
  if (auto* s = opacidade.get())
    s->setValue(settings.hasKey(keys::opacidadeBtn) ? settings.getFloat(keys::opacidadeBtn) : 1.0f, false);
}

void configHud::Sair() { app().scenes().load(scene); }

void configHud::Tamanho(float tmh) {
  app().settings().setFloat(keys::tamanhoBtn, tmh);
  applyAll();
}

void configHud::Opacidade() {
  // Unlike Tamanho(), this takes the value from the slider itself; without one, nothing is stored.
  if (auto* s = opacidade.get()) app().settings().setFloat(keys::opacidadeBtn, s->value());
  applyAll();
}

void configHud::Reset() {
  auto& settings = app().settings();
  settings.deleteKey(keys::opacidadeBtn);
  settings.deleteKey(keys::tamanhoBtn);
  for (auto& b : btns) {
    auto* d = b.get();
    if (!d) continue;
    // These keys must be built just as DragTransform::key() builds them, and be gone before att()
    // runs, so that it takes its design branch.
    settings.deleteKey(keys::controlX + d->gameObject().name());
    settings.deleteKey(keys::controlY + d->gameObject().name());
    d->att();
  }
  showStored();
}

void configHud::applyAll() {
  for (auto& b : btns)
    if (auto* d = b.get()) d->att();
}

}  // namespace tarrow
