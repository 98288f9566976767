/*
 * Builds the layout editor from its screen file, then connects the touch controls, sliders and
 * buttons to one configHud component. The screen file has to be loaded first, because the canvas
 * and widgets are looked up by their paths in it.
 */
#include "scenes/EditarHudScene.h"

#include "platform/engine/SceneFile.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneKit.h"
#include "scenes/TouchControls.h"
#include "ui/DragTransform.h"
#include "ui/configHud.h"

namespace tarrow {

void registerEditarHudScene(App& app) { app.scenes().add(kEditarHudSceneName, buildEditarHudScene); }

void buildEditarHudScene(App& app) {
  auto batch = app.batch();
  loadSceneFile(app, app.assetsDir() / "screens" / "__editarhud.json");
  GameObject* canvasObject = kit::object(app, "Canvas");

  auto* hud = app.createObject("configHud")->addComponent<configHud>();
  // The configHud gets a reference to each control, which gives its methods the list to work on.
  for (DragTransform* control : addTouchControls(app, canvasObject)) hud->btns.emplace_back(control);

  hud->tamanho = kit::widget<Slider>(app, "Canvas/Menu/Tamanho");
  hud->tamanho->setRange(configHud::kMinTamanho, configHud::kMaxTamanho);
  hud->tamanho->setValue(configHud::kMaxTamanho, false);
  // Attached after the starting value is set, so that setup step cannot call Tamanho. The Ref is
  // checked on each change, which makes a slider that outlives the configHud do nothing.
  hud->tamanho->onValueChanged.addListener([ref = Ref<configHud>(hud)](float value) {
    if (auto* h = ref.get()) h->Tamanho(value);
  });
  hud->opacidade = kit::widget<Slider>(app, "Canvas/Menu/Opacidade");
  hud->opacidade->setRange(configHud::kMinOpacidade, configHud::kMaxOpacidade);
  hud->opacidade->setValue(configHud::kMaxOpacidade, false);
  // The slider's value is ignored here; Opacidade takes no argument.
  hud->opacidade->onValueChanged.addListener([ref = Ref<configHud>(hud)](float) {
    if (auto* h = ref.get()) h->Opacidade();
  });
  kit::onClick(kit::widget<Button>(app, "Canvas/Menu/btn_reset"), hud, &configHud::Reset);
  kit::onClick(kit::widget<Button>(app, "Canvas/Menu/btn_sair"), hud, &configHud::Sair);
}

}  // namespace tarrow
