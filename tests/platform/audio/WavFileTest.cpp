// Sound files: the clips the mixer reads and the file --audio-out writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/TempFolder.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/WavFileOutput.h"

namespace tarrow::audio {
namespace {

/// A RIFF/WAVE file by hand: a fmt chunk with the given layout, an odd-sized chunk the reader
/// must step over, and a data chunk of the given samples.
std::string wavBytes(int format, int channels, int bits, const std::vector<int16_t>& data, uint32_t claimedData = 0) {
  // Writes the lowest byte first, as RIFF requires: 8000 is 0x1F40 and becomes 40 1F 00 00.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // The byte rate and block size follow from the layout: 16-bit stereo at 8000 Hz gives 32000
  // bytes a second and 4 bytes a frame.
  std::string fmtChunk = "fmt " + u32(16) + u16(uint16_t(format)) + u16(uint16_t(channels)) + u32(8000) +
                         u32(8000u * channels * bits / 8) + u16(uint16_t(channels * bits / 8)) + u16(uint16_t(bits));
  // A chunk of odd size is followed by a padding byte that its size leaves out. A reader that
  // skips only the stated 3 bytes lands on the padding and misses the data chunk.
  std::string note = "LIST" + u32(3) + "abc" + std::string(1, '\0');
  std::string body(reinterpret_cast<const char*>(data.data()), data.size() * 2);
  // Zero for claimedData means the true size. Any other value goes into the header as it is, so
  // ShortDataChunkReadsWhatIsThere claims 1000 bytes and holds 4.
  std::string dataChunk = "data" + u32(claimedData ? claimedData : uint32_t(body.size())) + body;
  // The RIFF size counts from "WAVE" onwards, so the eight bytes before it are not included.
  std::string all = "WAVE" + fmtChunk + note + dataChunk;
  return "RIFF" + u32(uint32_t(all.size())) + all;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  // Samples are scaled by 32768, so 16384 reads as 0.5 and 32767 falls just short of 1. Stereo is
  // averaged: 16384 and 0 give (0.5 + 0) / 2 = 0.25.
  std::vector<float> samples;  ///< expected when error is empty
  const char* error;           ///< a fragment of the reason, or "" when it reads
};

class WavReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WavReadTest, ReadsPcmAndSaysWhyItCannot) {
  const ReadCase& c = GetParam();
  test::TempFolder folder("wav-read");
  auto path = folder.path / "clip.wav";
  // The unnamed stream is closed at the end of this statement, so the bytes are on disk before the
  // reader opens the file.
  std::ofstream(path, std::ios::binary) << c.bytes;
  ClipReadResult read = readWavFile(path);
  if (std::string(c.error).empty()) {
    ASSERT_TRUE(read.clip) << read.error;
    EXPECT_EQ(read.clip->sampleRate, 8000);
    // Stops here on a wrong count, because the loop indexes both vectors by the expected size.
    ASSERT_EQ(read.clip->samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(read.clip->samples[i], c.samples[i], 1e-4) << i;
  } else {
    EXPECT_FALSE(read.clip);
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavReadTest,
    ::testing::Values(ReadCase{"Mono", wavBytes(1, 1, 16, {16384, -16384, 0, 32767}), {0.5f, -0.5f, 0.0f, 32767 / 32768.0f}, ""},
                      ReadCase{"StereoFoldsToMono", wavBytes(1, 2, 16, {16384, 0, -16384, -16384}), {0.25f, -0.5f}, ""},
                      ReadCase{"ShortDataChunkReadsWhatIsThere", wavBytes(1, 1, 16, {8192, 8192}, 1000), {0.25f, 0.25f}, ""},
                      ReadCase{"EightBit", wavBytes(1, 1, 8, {0, 0}), {}, "16-bit PCM"},
                      ReadCase{"Float", wavBytes(3, 1, 16, {0, 0}), {}, "16-bit PCM"},
                      ReadCase{"NotWave", "RIFF\4\0\0\0AVI LIST", {}, "not a RIFF/WAVE"},
                      ReadCase{"Empty", "", {}, "not a RIFF/WAVE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavRead, AFileThatIsNotThereSaysSo) {
  ClipReadResult read = readWavFile("/nonexistent/clip.wav");
  EXPECT_FALSE(read.clip);
  EXPECT_EQ(read.error, "cannot open the file");
}

TEST(WavFileOutput, WritesMonoPcmThatReadsBackAndKeepsItsHeaderCurrentWhileOpen) {
  test::TempFolder folder("wav-out");
  auto path = folder.path / "out.wav";
  std::string error;
  auto out = WavFileOutput::open(path, error, 8000);
  ASSERT_TRUE(out) << error;
  std::vector<int16_t> second(8000);
  // A ramp from -15000 to 14700 that repeats every 100 samples. The subtraction wraps in size_t
  // for small i, and the cast to int16_t brings the negative value back.
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
  for (int s = 0; s < 6; ++s) out->write(second);

  // The output is still open with six seconds written, so the header on disk may lag by at most
  // one second.
  ClipReadResult early = readWavFile(path);
  ASSERT_TRUE(early.clip) << early.error;
  EXPECT_GE(early.clip->seconds(), 5.0) << "a run stopped now still leaves a file that plays";

  // Destroying the output finishes the file; only after this must all six seconds be readable.
  out.reset();
  ClipReadResult whole = readWavFile(path);
  ASSERT_TRUE(whole.clip) << whole.error;
  EXPECT_EQ(whole.clip->sampleRate, 8000);
  ASSERT_EQ(whole.clip->samples.size(), 6u * 8000u);
  // Sample 42 of the second block: 42 * 300 - 15000 = -2400, which reads as about -0.0732.
  EXPECT_FLOAT_EQ(whole.clip->samples[8000 + 42], second[42] / 32768.0f);
  // A 44-byte header and 96000 bytes of samples, with nothing left over from the header updates
  // made along the way.
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 6u * 8000u * 2u);
}

TEST(WavFileOutput, AFolderThatIsNotThereIsAnErrorNotACrash) {
  std::string error;
  EXPECT_FALSE(WavFileOutput::open("/nonexistent/folder/out.wav", error));
  EXPECT_NE(error.find("/nonexistent/folder/out.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarrow::audio
