// The settings panel of the menu: music volume, graphics quality, interface language, the
// layout editor and quitting; also the menu's music and the cool-down carrier.
#include "platform/engine/AudioSource.h"
#include "platform/ui/Dropdown.h"
#include "profile/StoredKeys.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/ConfigManager.h"
#include "ui/ResetTimeColdown.h"
#include "ui/language.h"

namespace tarrow {

void addSettingsPanel(LobyScene& s) {
  App& app = s.app;
  auto* music = app.createObject("Musica")->addComponent<AudioSource>();
  music->setClip("menu_music");
  music->setLoop(true);
  music->play();
  app.createObject("ResetTimeColdown")->addComponent<ResetTimeColdown>();

  // The components live beside the screens, so the stored choices apply as the menu opens
  // whether the panel is shown or not.
  auto* config = app.createObject("ConfigManager")->addComponent<ConfigManager>();
  auto* words = app.createObject("language")->addComponent<language>();
  config->audioSOm = music;

  const std::string panel = "Canvas/Menu/Config/";
  kit::openedPanel(app, "Canvas/Menu/Config", "Canvas/Menu/btn_config", "btn_voltar");
  config->som = kit::widget<Slider>(app, panel + "som");
  auto* quality = kit::widget<Dropdown>(app, panel + "qualidade");
  quality->setOptions(App::qualityLevelNames());
  config->qualidade = quality;

  auto* choice = kit::widget<Dropdown>(app, panel + "idioma");
  choice->setValue(app.settings().getInt(keys::language) == language::kEnglish ? 1 : 0, false);
  choice->onValueChanged.addListener([ref = Ref<language>(words)](int index) {
    if (auto* w = ref.get()) w->SetLanguage(index == 1 ? language::kEnglish : 0);
  });

  kit::onClick(kit::widget<Button>(app, panel + "btn_salvar"), config, &ConfigManager::saveCOnfig);
  kit::onClick(kit::widget<Button>(app, panel + "btn_editarhud"), config, &ConfigManager::EditarHud);
  kit::onClick(kit::widget<Button>(app, panel + "btn_sair"), config, &ConfigManager::sair);
}

}  // namespace tarrow
