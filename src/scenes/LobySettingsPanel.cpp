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

namespace {

/// A button with a label under it (the label is what the language switch translates).
template <class T>
Button* labelled(App& app, const std::string& name, GameObject* parent, const std::string& label, T* target,
                 void (T::*method)()) {
  Button* b = kit::button(app, name, parent, target, method);
  kit::text(app, "Text", &b->gameObject(), label);
  return b;
}

}  // namespace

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

  GameObject* panel = kit::panel(app, "Config", s.menu, false);
  kit::opener(app, "btn_config", s.menu, panel);
  kit::text(app, "txt_musica", panel, "musica");
  config->som = kit::slider(app, "som", panel, 0.0f, 1.0f);
  kit::text(app, "txt_qualidade", panel, "qualidade");
  auto* quality = app.createObject("qualidade", panel)->addComponent<Dropdown>();
  quality->setOptions(App::qualityLevelNames());
  config->qualidade = quality;

  kit::text(app, "txt_idioma", panel, "Idioma / Language");
  auto* choice = app.createObject("idioma", panel)->addComponent<Dropdown>();
  choice->setOptions({"Português", "English"});
  choice->setValue(app.settings().getInt(keys::language) == language::kEnglish ? 1 : 0, false);
  choice->onValueChanged.addListener([ref = Ref<language>(words)](int index) {
    if (auto* w = ref.get()) w->SetLanguage(index == 1 ? language::kEnglish : 0);
  });

  labelled(app, "btn_salvar", panel, "Salvar", config, &ConfigManager::saveCOnfig);
  labelled(app, "btn_editarhud", panel, "editar hud", config, &ConfigManager::EditarHud);
  labelled(app, "btn_sair", panel, "sair do jogo", config, &ConfigManager::sair);
  Button* back = kit::button(app, "btn_voltar", panel);
  kit::text(app, "Text", &back->gameObject(), "voltar ");
  back->onClick.addListener([ref = Ref<GameObject>(panel)] {
    if (auto* p = ref.get()) p->setActive(false);
  });
}

}  // namespace tarrow
