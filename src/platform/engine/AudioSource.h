#pragma once
// A sound source: a clip that plays once or loops, and one-shot sounds layered on top.
#include <string>
#include <vector>

#include "platform/engine/Playable.h"

namespace tarrow {

class App;

class AudioSource : public Playable {
 public:
  /// Starts the clip whenever the source is enabled (a scene's music).
  bool playOnAwake = false;
  /// A sound in the world (a pane breaking, another player's hit): full volume within
  /// minDistance of the listener (the camera the window draws from), then falling as
  /// minDistance / distance. Otherwise the same everywhere (music, the interface).
  bool spatial = false;
  float minDistance = 12.0f;  ///< world units

  void OnEnable() override {
    if (playOnAwake) play();
  }

  const std::string& clip() const { return clip_; }
  void setClip(std::string clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  void setVolume(float v) { volume_ = v; }
  bool mute() const { return mute_; }
  void setMute(bool m) { mute_ = m; }

  /// A sound on top of the clip; volume scales it (and the source's volume scales both).
  void playOneShot(const std::string& clip, float volume = 1.0f) {
    oneShots_.push_back(clip);
    oneShotVolumes_.push_back(volume);
  }
  /// The one-shot clips played, in order, and the volume of each.
  const std::vector<std::string>& oneShots() const { return oneShots_; }
  const std::vector<float>& oneShotVolumes() const { return oneShotVolumes_; }

 private:
  std::string clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1.0f;
  std::vector<std::string> oneShots_;
  std::vector<float> oneShotVolumes_;
};

/// The device's interface sounds (button clicks, countdown beeps, result jingles): one source
/// on an object that lives through scene loads, made on first use.
AudioSource& interfaceSounds(App& app);

}  // namespace tarrow
