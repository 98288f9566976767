#pragma once
// The sound of the window's device: the mixer into the sound device, into a WAV file
// (--audio-out), or nothing (--mute). A machine without a sound device plays on silent.
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace tarrow::app {

struct SoundChoice {
  std::string wavFile;  ///< non-empty: the mixed sound goes to this file instead of the device
  bool mute = false;
};

/// The mixer for the choice, or nullptr when nothing plays. `error` is set only when the
/// chosen file cannot be written; a missing device is one log line and no mixer.
std::unique_ptr<audio::Mixer> startGameSound(App& app, const SoundChoice& choice, std::string& error);

}  // namespace tarrow::app
