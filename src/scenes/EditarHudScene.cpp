/*
 * Builds the layout editor by placing the touch controls on a canvas and handing them to one
 * configHud, which the sliders and buttons of the menu then drive. The canvas and the configHud
 * come first because the later steps attach to them.
 */
#include "scenes/EditarHudScene.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneKit.h"
#include "scenes/TouchControls.h"
#include "ui/DragTransform.h"
#include "ui/configHud.h"

namespace tarrow {

void registerEditarHudScene(App& app) { app.scenes().add(kEditarHudSceneName, buildEditarHudScene); }

void buildEditarHudScene(App& app) {
  auto batch = app.batch();
  GameObject* canvasObject = app.createObject("Canvas");
  canvasObject->addComponent<Canvas>()->setReferenceResolution({1920.0f, 1080.0f});

  auto* hud = app.createObject("configHud")->addComponent<configHud>();
  // configHud works on the controls listed in btns, so a control left out of this list would be
  // out of its reach.
  for (DragTransform* control : addTouchControls(app, canvasObject)) hud->btns.emplace_back(control);

  GameObject* menu = kit::panel(app, "Menu", canvasObject);
  kit::text(app, "titulo", menu, "editar hud");
  kit::text(app, "txt_tamanho", menu, "Tamanho");
  // The slider's limits come from configHud's own constants, which keeps the range in one place.
  hud->tamanho = kit::slider(app, "Tamanho", menu, configHud::kMinTamanho, configHud::kMaxTamanho);
  hud->tamanho->onValueChanged.addListener([ref = Ref<configHud>(hud)](float value) {
    if (auto* h = ref.get()) h->Tamanho(value);
  });
  kit::text(app, "txt_opacidade", menu, "Opacidade");
  hud->opacidade = kit::slider(app, "Opacidade", menu, configHud::kMinOpacidade, configHud::kMaxOpacidade);
  // The new value is dropped here since Opacidade() takes no argument, unlike Tamanho(value).
  hud->opacidade->onValueChanged.addListener([ref = Ref<configHud>(hud)](float) {
    if (auto* h = ref.get()) h->Opacidade();
  });
  kit::button(app, "btn_reset", menu, hud, &configHud::Reset);
  kit::button(app, "btn_sair", menu, hud, &configHud::Sair);
  kit::text(app, "txt_sair", menu, "voltar ");
}

}  // namespace tarrow
