/*
 * Chooses where the game's sound goes, with mute first, then the WAV file, then the sound device,
 * and hands that output to a new mixer.
 */
#include "app/GameSound.h"

#include "platform/audio/WavFileOutput.h"
#include "platform/audio/device/SoundDevice.h"
#include "platform/engine/App.h"

namespace tarrow::app {

std::unique_ptr<audio::Mixer> startGameSound(App& app, const SoundChoice& choice, std::string& error) {
  if (choice.mute) return nullptr;
  std::unique_ptr<audio::AudioOutput> output;
  if (!choice.wavFile.empty()) {
    output = audio::WavFileOutput::open(choice.wavFile, error);
    if (!output) return nullptr;
  } else {
    // Kept apart from `error`, so the caller does not take a missing device for a failure.
    std::string why;
    output = audio::SoundDevice::open(why);
    if (!output) {
      app.log().warningf("sound: no sound device ({}); the game plays on silent", why);
      return nullptr;
    }
  }
  return std::make_unique<audio::Mixer>(app, std::move(output));
}

}  // namespace tarrow::app
