#pragma once
// The mixer behind AudioSource: once a frame, at the end of the App's frame, it looks at every
// sound source (its clip, loop, volume, mute, playing state and new one-shots), starts and
// stops voices to match, and mixes the game time that has passed since the last frame into
// its output. It follows the App's clock, so on virtual time the same game gives the same
// samples, and a slow real-time frame gives as much sound as the game time it covered.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {
class App;
class AudioSource;
}  // namespace tarrow

namespace tarrow::audio {

class Mixer {
 public:
  static constexpr float kMasterGain = 0.8f;
  /// Above this level the mix bends smoothly towards full scale instead of clipping (music,
  /// a jingle and a jump at once).
  static constexpr float kSoftKnee = 0.6f;
  /// Voices beyond this many: the oldest one-shot makes room.
  static constexpr size_t kMaxVoices = 32;

  /// Clips come from "<assets>/sounds"; mixing starts at the App's current time.
  Mixer(App& app, std::unique_ptr<AudioOutput> output);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  /// Brings the voices up to date with the sources and mixes up to the App's time (the
  /// end-of-frame hook calls it).
  void advance();

  size_t voiceCount() const { return voices_.size(); }
  ClipLibrary& clips() { return clips_; }
  AudioOutput& output() { return *output_; }

 private:
  struct Voice {
    Ref<AudioSource> source;
    std::shared_ptr<const SoundClip> clip;
    std::string clipName;
    double position = 0.0;  ///< in the clip's samples
    float gain = 1.0f;      ///< a one-shot's own volume (the source's volume is read live)
    float lastSourceGain = 1.0f;  ///< kept for a one-shot that outlives its source
    bool main = false;      ///< the source's own clip (else a one-shot on top)
  };
  /// What the mixer saw of a source the last frame.
  struct Seen {
    Ref<AudioSource> source;
    bool playing = false;
    int playCount = 0;
    std::string clip;
    size_t oneShots = 0;
  };

  void syncSources();
  void sync(AudioSource& source, Seen& seen);
  void startVoice(AudioSource& source, const std::string& clip, float gain, bool main);
  void mix(size_t count);
  /// The source's volume as heard from the listener this frame.
  float heardGain(const AudioSource& source) const;

  App& app_;
  std::unique_ptr<AudioOutput> output_;
  ClipLibrary clips_;
  int hook_ = -1;
  bool firstSync_ = true;
  int64_t mixedUntil_ = 0;  ///< output samples since the App's clock began
  bool hasListener_ = false;
  Vec3 listener_{0.0f};  ///< where the current camera stands, world units
  std::vector<Seen> seen_;
  std::vector<Voice> voices_;
  std::vector<float> buffer_;
  std::vector<int16_t> pcm_;
};

}  // namespace tarrow::audio
