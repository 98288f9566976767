/*
 * Streams samples to disk behind a fixed-size header that is rewritten in place as the sound
 * grows. open() writes the header first to reserve its space, write() appends after it and
 * refreshes it from time to time, and the destructor writes the final sizes before closing.
 */
#include "platform/audio/WavFileOutput.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace tarrow::audio {

namespace {

void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

constexpr size_t kHeaderBytes = 44;

}  // namespace

std::unique_ptr<WavFileOutput> WavFileOutput::open(const std::filesystem::path& path, std::string& error, int sampleRate) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = fmt::format("cannot write {}: {}", path.string(), std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<WavFileOutput> out(new WavFileOutput(file, sampleRate));
  out->writeHeader();
  return out;
}

WavFileOutput::~WavFileOutput() {
  writeHeader();
  std::fclose(file_);
}

void WavFileOutput::writeHeader() {
  unsigned char h[kHeaderBytes];
  uint32_t dataBytes = static_cast<uint32_t>(samples_ * 2);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // data.
  put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);                                 // fmt chunk size
  put16(h + 20, 1);                                  // PCM
  put16(h + 22, 1);                                  // mono
  put32(h + 24, static_cast<uint32_t>(rate_));       // samples per second
  put32(h + 28, static_cast<uint32_t>(rate_) * 2);   // bytes per second
  put16(h + 32, 2);                                  // bytes per sample
  put16(h + 34, 16);                                 // bits per sample
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
  long end = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, kHeaderBytes, file_);
  // Returns to the end so the next samples do not overwrite earlier ones. On the first call the
  // position already stands right after the header.
  if (end > static_cast<long>(kHeaderBytes)) std::fseek(file_, end, SEEK_SET);
  std::fflush(file_);
  samplesAtHeader_ = samples_;
}

void WavFileOutput::write(std::span<const int16_t> samples) {
  // WAV is little-endian, as every machine this runs on.
  std::fwrite(samples.data(), sizeof(int16_t), samples.size(), file_);
  samples_ += samples.size();
  // At 44100 samples per second this rewrites the header after at least 220500 new samples.
  if (samples_ - samplesAtHeader_ >= static_cast<size_t>(rate_) * 5) writeHeader();
}

}  // namespace tarrow::audio
