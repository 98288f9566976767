#pragma once
// Writes the mixed sound to a 16-bit PCM mono WAV file. The header's sizes are brought up to
// date every few seconds of sound and when the output closes, so a run that is stopped
// still leaves a file that players open.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace tarrow::audio {

class WavFileOutput : public AudioOutput {
 public:
  static constexpr int kDefaultSampleRate = 44100;

  /// Opens (replacing) the file; nullptr and why not when it cannot be written.
  static std::unique_ptr<WavFileOutput> open(const std::filesystem::path& path, std::string& error,
                                             int sampleRate = kDefaultSampleRate);
  ~WavFileOutput() override;

  int sampleRate() const override { return rate_; }
  void write(std::span<const int16_t> samples) override;
  /// Samples written so far.
  size_t samplesWritten() const { return samples_; }

 private:
  WavFileOutput(std::FILE* file, int rate) : file_(file), rate_(rate) {}
  void writeHeader();

  std::FILE* file_;
  int rate_;
  size_t samples_ = 0;
  size_t samplesAtHeader_ = 0;
};

}  // namespace tarrow::audio
