/*
 * Parses a WAV file held wholly in memory: the chunk walk collects the format fields and the
 * position of the sample data, and checking waits until the walk ends, so the two chunks may come
 * in either order.
 */
#include "platform/audio/SoundClip.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace tarrow::audio {

namespace {

// The top byte is widened to unsigned before its shift, which keeps it out of an int's sign bit.
// Bytes 44 AC 00 00 in hex read as 44100.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

ClipReadResult readWavFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, "cannot open the file"};
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return {nullptr, "not a RIFF/WAVE file"};

  int channels = 0, rate = 0, bits = 0, format = 0;
  const unsigned char* data = nullptr;
  size_t dataBytes = 0;
  // Chunks follow one another, each padded to an even size.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const unsigned char* chunk = bytes.data() + at;
    size_t size = le32(chunk + 4);
    size_t body = at + 8;
    // Limits a chunk's claimed size to the bytes really there, so later reads stay inside the
    // buffer.
    size_t available = std::min(size, bytes.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      rate = static_cast<int>(le32(chunk + 12));
      bits = le16(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes.data() + body;
      dataBytes = available;  // a writer that stopped early leaves a short data chunk
    }
    // A 5-byte chunk at offset 12 has its body at 20, and the next chunk starts at 26.
    at = body + size + (size & 1);
  }
  if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate <= 0)
    return {nullptr, fmt::format("wants 16-bit PCM mono or stereo, found format {} with {} bits and {} channels",
                                 format, bits, channels)};
  if (!data) return {nullptr, "no data chunk"};

  auto clip = std::make_shared<SoundClip>();
  clip->sampleRate = rate;
  // Integer division drops an incomplete last frame: 10 bytes of stereo give 2 frames.
  size_t frames = dataBytes / (2 * channels);
  clip->samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
      sum += static_cast<int16_t>(le16(data + (i * channels + c) * 2)) / 32768.0f;
    // Averaging the channels, not just adding them, keeps the result within -1..1.
    clip->samples[i] = sum / channels;
  }
  return {std::move(clip), {}};
}

}  // namespace tarrow::audio
