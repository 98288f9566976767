#pragma once
// The settings panel's music volume on a course: a scene controller hands it the course's
// music source when the scene is created. Effects keep their own volume.
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "profile/StoredKeys.h"

namespace tarrow {

/// Sets the source's volume to the stored "volumeAudio" when one was stored.
inline void applyStoredMusicVolume(App& app, AudioSource* music) {
  auto& settings = app.settings();
  if (music && settings.hasKey(keys::volumeAudio)) music->setVolume(settings.getFloat(keys::volumeAudio));
}

}  // namespace tarrow
