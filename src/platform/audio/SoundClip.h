#pragma once
// A sound as the mixer plays it: mono samples in -1..1 at the rate the file was made at, read
// from a 16-bit PCM WAV file (stereo files are folded to mono).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarrow::audio {

struct SoundClip {
  int sampleRate = 0;          ///< samples per second
  std::vector<float> samples;  ///< -1..1

  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

/// A clip read from a file, or why there is none.
struct ClipReadResult {
  std::shared_ptr<const SoundClip> clip;
  std::string error;  ///< empty when clip is set
};

ClipReadResult readWavFile(const std::filesystem::path& path);

}  // namespace tarrow::audio
