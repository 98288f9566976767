#pragma once
// The computer's sound device as a mixer output (SDL2 audio, fed from the game's frame
// through SDL's queue, so no game code runs on the audio thread). Only the client program
// links it; the mixer itself stays free of any device library.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace tarrow::audio {

class SoundDevice : public AudioOutput {
 public:
  static constexpr int kSampleRate = 44100;
  /// Sound queued beyond this is dropped: the device never lags the game by more.
  static constexpr double kMaxQueuedSeconds = 0.25;
  /// Game frames hand over sound in bursts while the device plays it evenly: when the queue
  /// runs this low (at the start, after a stalled frame) silence tops it up to kLeadSeconds,
  /// so the device never runs dry between two frames.
  static constexpr double kLowQueuedSeconds = 0.03;
  static constexpr double kLeadSeconds = 0.08;

  /// The default device; nullptr and why not when there is none (no sound card, a display
  /// server without sound, a driver that refuses).
  static std::unique_ptr<SoundDevice> open(std::string& error);
  ~SoundDevice() override;

  int sampleRate() const override { return rate_; }
  void write(std::span<const int16_t> samples) override;

 private:
  SoundDevice(uint32_t device, int rate) : device_(device), rate_(rate) {}

  uint32_t device_;
  int rate_;
};

}  // namespace tarrow::audio
