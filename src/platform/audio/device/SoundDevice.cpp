#include "platform/audio/device/SoundDevice.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <vector>

namespace tarrow::audio {

namespace {

// ALSA reports a machine without a sound card in lines of its own on standard error; SDL's
// error already says it in one, which is the line the game logs.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<SoundDevice> SoundDevice::open(std::string& error) {
  snd_lib_error_set_handler(quietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // fed with SDL_QueueAudio
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<SoundDevice>(new SoundDevice(device, have.freq));
}

SoundDevice::~SoundDevice() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundDevice::write(std::span<const int16_t> samples) {
  auto bytes = [this](double seconds) { return static_cast<Uint32>(seconds * rate_) * static_cast<Uint32>(sizeof(int16_t)); };
  Uint32 queued = SDL_GetQueuedAudioSize(device_);
  if (queued > bytes(kMaxQueuedSeconds)) return;
  if (queued < bytes(kLowQueuedSeconds)) {
    std::vector<int16_t> lead((bytes(kLeadSeconds) - queued) / sizeof(int16_t), 0);
    SDL_QueueAudio(device_, lead.data(), static_cast<Uint32>(lead.size() * sizeof(int16_t)));
  }
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
}

}  // namespace tarrow::audio
