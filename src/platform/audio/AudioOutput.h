#pragma once
// Where the mixed sound goes: a sound device, or a file. The mixer hands over mono 16-bit
// samples at the output's rate as game time passes.
#include <cstdint>
#include <span>

namespace tarrow::audio {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Samples per second the output takes.
  virtual int sampleRate() const = 0;
  virtual void write(std::span<const int16_t> samples) = 0;
};

}  // namespace tarrow::audio
