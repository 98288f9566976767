/*
 * Turns the state of the sound sources into samples in two passes. advance() first compares each
 * source with its record in seen_ and starts or drops entries in voices_, then calls mix() until
 * mixedUntil_ catches up with the clock. The comparison has to come first, because mix() uses the
 * voices and listener position it leaves behind. Each voice keeps its own read position, so a
 * sound carries on from one block or frame to the next.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"

namespace tarrow::audio {

namespace {

float softLimit(float x) {
  float level = std::abs(x);
  if (level <= Mixer::kSoftKnee) return x;
  float room = 1.0f - Mixer::kSoftKnee;
  return std::copysign(Mixer::kSoftKnee + room * std::tanh((level - Mixer::kSoftKnee) / room), x);
}

}  // namespace

Mixer::Mixer(App& app, std::unique_ptr<AudioOutput> output)
    : app_(app), output_(std::move(output)), clips_(app.assetsDir() / "sounds", app.log()) {
  mixedUntil_ = std::llround(app_.time() * output_->sampleRate());
  hook_ = app_.addHook(FramePhase::EndOfFrame, [this] { advance(); });
}

Mixer::~Mixer() { app_.removeHook(hook_); }

void Mixer::advance() {
  syncSources();
  // Taken from absolute time instead of summed frame lengths, so rounding errors do not build up.
  const int64_t target = std::llround(app_.time() * output_->sampleRate());
  constexpr int64_t kBlock = 4096;
  while (mixedUntil_ < target) {
    int64_t n = std::min(target - mixedUntil_, kBlock);
    mix(static_cast<size_t>(n));
    mixedUntil_ += n;
  }
}

float Mixer::heardGain(const AudioSource& source) const {
  if (source.mute()) return 0.0f;
  float gain = std::clamp(source.volume(), 0.0f, 1.0f);
  if (source.spatial && hasListener_) {
    float distance = glm::length(source.transform().position() - listener_);
    // Volume falls as minDistance over distance: a minimum of 2 heard from 8 units gives a
    // quarter.
    if (distance > source.minDistance) gain *= source.minDistance / distance;
  }
  return gain;
}

void Mixer::syncSources() {
  const Camera* camera = Camera::current(app_);
  hasListener_ = camera != nullptr;
  if (camera) listener_ = camera->transform().position();
  std::erase_if(seen_, [](const Seen& s) { return !s.source; });
  for (AudioSource* source : app_.findObjectsOfType<AudioSource>(true)) {
    auto it = std::find_if(seen_.begin(), seen_.end(), [source](const Seen& s) { return s.source.get() == source; });
    if (it == seen_.end()) {
      Seen fresh{.source = source};
      // One-shots played before the mixer came are over by now.
      if (firstSync_) fresh.oneShots = source->oneShots().size();
      seen_.push_back(std::move(fresh));
      it = seen_.end() - 1;
    }
    sync(*source, *it);
  }
  firstSync_ = false;
}

void Mixer::sync(AudioSource& source, Seen& seen) {
  const bool playing = source.isPlaying() && !source.clip().empty();
  // The play count reveals a clip started again between two frames, which the playing flag alone
  // would hide.
  const bool restart = playing && (!seen.playing || source.playCount() != seen.playCount || source.clip() != seen.clip);
  if (!playing || restart)
    std::erase_if(voices_, [&](const Voice& v) { return v.main && v.source.get() == &source; });
  if (restart) startVoice(source, source.clip(), 1.0f, true);

  const auto& shots = source.oneShots();
  const auto& volumes = source.oneShotVolumes();
  // One-shots added while the source is inactive are skipped for good, because seen.oneShots still
  // moves past them below.
  if (source.isActiveAndEnabled())
    for (size_t i = seen.oneShots; i < shots.size(); ++i)
      startVoice(source, shots[i], i < volumes.size() ? volumes[i] : 1.0f, false);

  seen.playing = playing;
  seen.playCount = source.playCount();
  seen.clip = source.clip();
  seen.oneShots = shots.size();
}

void Mixer::startVoice(AudioSource& source, const std::string& clipName, float gain, bool main) {
  if (clipName.empty()) return;
  std::shared_ptr<const SoundClip> clip = clips_.find(clipName);
  if (!clip || clip->samples.empty()) return;
  if (!main) {
    // The same one-shot twice in one frame (a wheel passing several borders) is one sound.
    for (Voice& v : voices_)
      if (!v.main && v.position == 0.0 && v.clipName == clipName && v.source.get() == &source) {
        v.gain = std::max(v.gain, gain);
        return;
      }
  }
  if (voices_.size() >= kMaxVoices) {
    // Voices are appended and erased in order, so the first one-shot found is the oldest. If main
    // clips fill every slot, the new sound is dropped.
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.main; });
    if (oldest == voices_.end()) return;
    voices_.erase(oldest);
  }
  voices_.push_back(Voice{.source = &source, .clip = std::move(clip), .clipName = clipName, .gain = gain, .main = main});
}

void Mixer::mix(size_t count) {
  buffer_.assign(count, 0.0f);
  const double outRate = output_->sampleRate();
  std::erase_if(voices_, [&](Voice& v) {
    AudioSource* source = v.source.get();
    if (v.main && !source) return true;
    // Once its source is gone, a one-shot keeps the last gain stored here.
    if (source) v.lastSourceGain = heardGain(*source);
    const bool loop = v.main && source && source->loop();
    const float gain = v.lastSourceGain * std::clamp(v.gain, 0.0f, 1.0f);
    const std::vector<float>& s = v.clip->samples;
    const size_t n = s.size();
    // A clip at 22050 played into 44100 steps by 0.5, so every second output sample is
    // interpolated halfway between two clip samples.
    const double step = v.clip->sampleRate / outRate;
    for (size_t i = 0; i < count; ++i) {
      size_t k = static_cast<size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(k));
      float next = k + 1 < n ? s[k + 1] : (loop ? s[0] : 0.0f);
      buffer_[i] += gain * (s[k] + (next - s[k]) * frac);
      v.position += step;
      if (v.position >= static_cast<double>(n)) {
        if (!loop) return true;
        // Keeping the overshoot past the end, instead of restarting at 0, holds the loop in time
        // when the step is fractional.
        v.position = std::fmod(v.position, static_cast<double>(n));
      }
    }
    return false;
  });
  pcm_.resize(count);
  for (size_t i = 0; i < count; ++i)
    pcm_[i] = static_cast<int16_t>(std::lround(softLimit(buffer_[i] * kMasterGain) * 32767.0f));
  output_->write(pcm_);
}

}  // namespace tarrow::audio
