/*
 * Carries volume and quality between the stored settings, the panel's widgets and the running app.
 * Saving writes the widgets' values to the settings and then calls AttConfig, so loading and
 * saving apply them along one path.
 */
#include "ui/ConfigManager.h"

#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "profile/StoredKeys.h"

namespace tarrow {

void ConfigManager::AttConfig() {
  auto& settings = app().settings();
  // The key check tells a stored volume of 0, which stays silent, from one never saved, which
  // becomes 0.1.
  float volume = settings.hasKey(keys::volumeAudio) ? settings.getFloat(keys::volumeAudio) : kDefaultVolume;
  if (auto* slider = som.get()) {
    slider->setValue(volume, false);
    volume = slider->value();  // as the slider holds it
  }
  if (auto* music = audioSOm.get()) music->setVolume(volume);
  app().setQualityLevel(settings.hasKey(keys::qualidade) ? settings.getInt(keys::qualidade) : 0);
  if (auto* list = qualidade.get()) list->setValue(settings.getInt(keys::qualidade), false);
}

void ConfigManager::saveCOnfig() {
  auto& settings = app().settings();
  float volume = som ? som->value() : kDefaultVolume;
  int level = qualidade ? qualidade->value() : 0;
  settings.setFloat(keys::volumeAudio, volume);
  settings.setInt(keys::qualidade, level);
  app().log().infof("qualidade:{}", level);
  app().log().infof("Audio: {}", volume);
  // Reads the settings back, so it must follow both writes or the old values would be applied
  // again.
  AttConfig();
}

void ConfigManager::sair() { app().quit(); }

void ConfigManager::EditarHud() {
  // The editor has no room: the player comes back to the menu and connects again from there.
  if (auto* rooms = app().findShared<net::RoomClient>()) rooms->disconnect();
  app().scenes().load(editorScene);
}

}  // namespace tarrow
