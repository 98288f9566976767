// The mixer behind AudioSource on virtual time: what a source asks for is what the output
// carries, sample for sample, as game time passes.
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/SoundRecording.h"
#include "fixtures/TempFolder.h"
#include "platform/audio/WavFileOutput.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"

namespace tarrow::audio {
namespace {

// One rate serves the made clip, the recording and the sample arithmetic below, so an index into
// the recorded output can be compared directly with a time in the clip.
constexpr int kRate = test::SoundRecording::kRate;
using Recording = test::SoundRecording;
using test::peak;

/// A clip of `seconds` whose samples swing between +level and -level every 10 samples.
void writeSquare(const std::filesystem::path& file, double seconds, float level) {
  // ASSERT_TRUE needs a void function and leaves only that function. After a failed open the
  // constructor that called this one carries on without a clip, and the failure is already
  // recorded.
  std::string error;
  auto out = WavFileOutput::open(file, error, kRate);
  ASSERT_TRUE(out) << error;
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
  // Level 0.5 gives lround(16383.5) = 16384, so samples 0 to 9 are +16384, 10 to 19 are -16384,
  // and a whole swing takes 20. Scaling by 32767 keeps level 1 inside int16_t.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(((i / 10) % 2 ? -1 : 1) * std::lround(level * 32767));
  out->write(samples);
}

constexpr double kClipSeconds = 0.5;
constexpr float kClipLevel = 0.5f;
const size_t kClipSamples = static_cast<size_t>(kClipSeconds * kRate);

/// An App whose sounds folder holds one made clip, "square", and a mixer recording it all.
class MixerTest : public ::testing::Test {
 protected:
  // The clip is on disk before the App that is pointed at its folder exists. The mixer is made
  // before the first frame, so the recording covers game time from zero, and the six frames at the
  // end give the tests a silent stretch to check.
  MixerTest() {
    std::filesystem::create_directories(assets.path / "sounds");
    writeSquare(assets.path / "sounds" / "square.wav", kClipSeconds, kClipLevel);
    AppOptions options;
    options.config.set("assets.dir", assets.path.string());
    app = std::make_unique<App>(options);
    mixer = std::make_unique<Mixer>(*app, std::make_unique<Recording>(out));
    source = app->createObject("speaker")->addComponent<AudioSource>();
    app->runFrames(6);
  }

  // The expected peak as a fraction of full scale. Volume stands for whatever scale a case expects
  // to hear, after clamping, muting and distance, and not just the source's own setting.
  float levelOf(float volume) const { return kClipLevel * volume * Mixer::kMasterGain; }

  // Members are destroyed from the last to the first: the mixer goes before the vector it records
  // into and before the App it was built on, and the folder outlives them all. Keep this order
  // when adding members.
  test::TempFolder assets{"mixer"};
  std::unique_ptr<App> app;
  std::vector<int16_t> out;
  std::unique_ptr<Mixer> mixer;
  // Not owned here: the component belongs to the "speaker" object inside the App.
  AudioSource* source = nullptr;
};

struct OneShotCase {
  const char* name;
  float sourceVolume;
  float shotVolume;
  bool mute;
  float heard;  ///< the clip's level scale that comes out
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one MixerTest already derives from.
class OneShotTest : public MixerTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotTest, SoundsForTheClipsLengthAtItsVolumeThenStops) {
  const OneShotCase& c = GetParam();
  source->setVolume(c.sourceVolume);
  source->setMute(c.mute);
  EXPECT_EQ(peak(out, 0, out.size()), 0.0f) << "nothing plays before the one-shot";
  // Samples are added only as frames run, so the size before the call is the index where the
  // one-shot must begin. A later start would push its tail past the clip's length and break the
  // silence check.
  size_t start = out.size();
  source->playOneShot("square", c.shotVolume);
  // Twice the clip's length, which leaves half a second in which silence can be checked.
  app->runFor(1.0);

  EXPECT_NEAR(peak(out, start, start + kClipSamples), levelOf(c.heard), 0.002f);
  // The last 100 samples hold five whole swings of the wave, so a voice cut short or faded out
  // near its end would miss the level here although the first check passes.
  EXPECT_NEAR(peak(out, start + kClipSamples - 100, start + kClipSamples), levelOf(c.heard), 0.002f)
      << "it lasts as long as the clip";
  EXPECT_EQ(peak(out, start + kClipSamples, out.size()), 0.0f) << "and stops there";
  EXPECT_EQ(out.size(), static_cast<size_t>(std::llround(app->time() * kRate))) << "as much sound as game time";
}

INSTANTIATE_TEST_SUITE_P(Volumes, OneShotTest,
                         ::testing::Values(OneShotCase{"Full", 1.0f, 1.0f, false, 1.0f},
                                           OneShotCase{"SourceHalf", 0.5f, 1.0f, false, 0.5f},
                                           OneShotCase{"ShotHalf", 1.0f, 0.5f, false, 0.5f},
                                           OneShotCase{"BothHalf", 0.5f, 0.5f, false, 0.25f},
                                           OneShotCase{"AboveOneIsFull", 3.0f, 1.0f, false, 1.0f},
                                           OneShotCase{"Muted", 1.0f, 1.0f, true, 0.0f},
                                           OneShotCase{"SourceSilent", 0.0f, 1.0f, false, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DistanceCase {
  const char* name;
  bool spatial;
  bool camera;
  float distance;  ///< from the camera, world units
  float heard;
};

class DistanceTest : public MixerTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(DistanceTest, AWorldSoundFallsOffBeyondItsMinimumDistanceFromTheCamera) {
  const DistanceCase& c = GetParam();
  if (c.camera) {
    GameObject* eye = app->createObject("eye");
    // The camera stands away from the origin and the source differs from it only in z, so their
    // distance is exactly the case's. Measured from the origin, TwiceAsFar would be about 21.3
    // units away and come out near 0.47 instead of 0.5.
    eye->transform().setPosition(Vec3(3.0f, 2.0f, 1.0f));
    eye->addComponent<Camera>();
  }
  source->spatial = c.spatial;
  // Beyond this distance the level is minDistance / distance: 10 / 20 = 0.5 and 10 / 40 = 0.25. At
  // 10 or nearer it stays at 1.
  source->minDistance = 10.0f;
  source->transform().setPosition(Vec3(3.0f, 2.0f, 1.0f + c.distance));
  size_t start = out.size();
  source->playOneShot("square");
  app->runFor(0.2);
  EXPECT_NEAR(peak(out, start, out.size()), levelOf(c.heard), 0.002f);
}

INSTANTIATE_TEST_SUITE_P(Listener, DistanceTest,
                         ::testing::Values(DistanceCase{"AtTheCamera", true, true, 0.0f, 1.0f},
                                           DistanceCase{"AtTheMinimum", true, true, 10.0f, 1.0f},
                                           DistanceCase{"TwiceAsFar", true, true, 20.0f, 0.5f},
                                           DistanceCase{"FourTimesAsFar", true, true, 40.0f, 0.25f},
                                           DistanceCase{"NotSpatialIsTheSameFarAway", false, true, 40.0f, 1.0f},
                                           DistanceCase{"NoCameraNoFallOff", true, false, 40.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, ALoopPlaysOnFollowsItsVolumeAndEndsWhenStoppedOrDisabled) {
  source->setClip("square");
  source->setLoop(true);
  source->play();
  size_t start = out.size();
  // Four passes of the clip, so the joins between passes fall inside the stretch checked below.
  app->runFor(2.0);
  for (size_t at = start; at + 2205 <= out.size(); at += 2205)
    ASSERT_NEAR(peak(out, at, at + 2205), levelOf(1.0f), 0.002f) << "no gap at sample " << at << " (the clip is 0.5 s)";

  source->setVolume(0.25f);  // the settings panel turning the music down
  // One frame passes before measuring starts, so the mixer has taken up the new volume and no
  // louder samples from before the change enter the peak. The stop, restart and deactivation below
  // do the same.
  app->runFrames(1);
  size_t quieter = out.size();
  app->runFor(0.5);
  EXPECT_NEAR(peak(out, quieter, out.size()), levelOf(0.25f), 0.002f);

  source->stop();
  app->runFrames(1);
  size_t stopped = out.size();
  app->runFor(0.5);
  EXPECT_EQ(peak(out, stopped, out.size()), 0.0f) << "stop() ends it";

  source->play();
  app->runFrames(1);
  size_t again = out.size();
  app->runFor(0.5);
  EXPECT_GT(peak(out, again, out.size()), 0.0f) << "play() starts it again";

  // The source is still playing and was not stopped; the inactive object alone has to silence it.
  source->gameObject().setActive(false);
  app->runFrames(1);
  size_t hidden = out.size();
  app->runFor(0.5);
  EXPECT_EQ(peak(out, hidden, out.size()), 0.0f) << "an inactive object's source is silent";
}

TEST_F(MixerTest, AClipThatIsNotLoopedPlaysOnceAndPlayRestartsIt) {
  source->setClip("square");
  source->play();
  size_t start = out.size();
  app->runFor(1.5);
  EXPECT_GT(peak(out, start, start + kClipSamples), 0.0f);
  EXPECT_EQ(peak(out, start + kClipSamples, out.size()), 0.0f) << "once, though the source still says it plays";
  EXPECT_TRUE(source->isPlaying());

  // isPlaying() is still true at this point, so the mixer has to notice the new call itself and
  // cannot wait for the flag to change.
  source->play();
  app->runFrames(1);
  EXPECT_GT(peak(out, out.size() - 100, out.size()), 0.0f) << "a second play() starts it over";
}

TEST_F(MixerTest, AMissingClipIsOneLogLineAndSilenceWhileOthersPlayOn) {
  source->setClip("no_such_sound");
  source->setLoop(true);
  source->play();
  for (int i = 0; i < 5; ++i) {
    source->playOneShot("no_such_sound");
    app->runFrames(3);
  }
  // The loop and the five one-shots all ask for the missing clip over 15 frames. The quotes are
  // part of the text counted, so the file name in the same message does not add to the count.
  EXPECT_EQ(app->log().count("\"no_such_sound\""), 1u) << "reported once, not once a play";
  EXPECT_TRUE(app->log().contains("no_such_sound.wav")) << "the line names the file looked for";
  EXPECT_EQ(peak(out, 0, out.size()), 0.0f);

  size_t start = out.size();
  source->playOneShot("square");
  app->runFor(0.2);
  EXPECT_NEAR(peak(out, start, out.size()), levelOf(1.0f), 0.002f) << "the mixer goes on with the clips it has";
}

TEST_F(MixerTest, OneShotsOfTheSameClipInOneFrameAreOneSoundAndADestroyedSourceLetsItsOneShotsFinish) {
  for (int i = 0; i < 6; ++i) source->playOneShot("square");  // a wheel passing six borders in one frame
  size_t start = out.size();
  app->runFrames(1);
  EXPECT_EQ(mixer->voiceCount(), 1u);
  EXPECT_NEAR(peak(out, start, out.size()), levelOf(1.0f), 0.002f) << "not six times as loud";

  // Lets the first voice run out, so what is heard after the destroy below can come only from the
  // pane.
  app->runFor(1.0);
  auto* pane = app->createObject("pane")->addComponent<AudioSource>();
  pane->playOneShot("square");
  app->runFrames(1);
  app->destroy(&pane->gameObject());
  size_t gone = out.size();
  app->runFor(0.2);
  EXPECT_NEAR(peak(out, gone, out.size()), levelOf(1.0f), 0.002f) << "the breaking pane is heard to the end";
}

TEST_F(MixerTest, ALoudPileOfSoundsBendsBelowFullScaleInsteadOfWrappingOrClipping) {
  // Three at once sum to 1.2 of full scale before the limiter.
  for (int i = 0; i < 3; ++i) app->createObject("crowd")->addComponent<AudioSource>()->playOneShot("square");
  size_t start = out.size();
  app->runFrames(1);
  float top = peak(out, start, out.size());
  EXPECT_GT(top, 0.9f) << "three at once are louder than one";
  EXPECT_LT(top, 0.99f) << "but stay short of the clipping point";
  // All three voices start on the same sample, so their sum keeps the single clip's rhythm: ten
  // samples above zero, then ten not. A sum of 1.2 is about 39320, which would wrap to about
  // -26216 in int16_t and flip the sign.
  for (size_t i = start; i < out.size(); ++i)
    ASSERT_EQ(out[i] > 0, (i - start) / 10 % 2 == 0) << "sample " << i - start << " keeps the wave's sign";
}

TEST(MixerOnShippedSounds, TheSameGameGivesTheSameSamples) {
  // Each call builds its own App, mixer and output, so nothing carries over from one run to the
  // next. The locals' order matters as in the fixture: the mixer is destroyed before the vector it
  // writes to.
  auto record = [] {
    App app;
    std::vector<int16_t> out;
    Mixer mixer(app, std::make_unique<Recording>(out));
    auto* music = app.createObject("Musica")->addComponent<AudioSource>();
    music->setClip("music_sky");
    music->setLoop(true);
    music->setVolume(0.6f);
    music->play();
    auto* player = app.createObject("player")->addComponent<AudioSource>();
    // 240 frames make the four seconds checked below. Jumps fall on frames 10, 60, 110, 160 and
    // 210, and the music's volume changes halfway, so the comparison covers mixing and changes as
    // well as one steady loop.
    for (int frame = 0; frame < 240; ++frame) {
      if (frame % 50 == 10) player->playOneShot("jump");
      if (frame == 120) music->setVolume(0.2f);
      app.step();
    }
    return out;
  };
  std::vector<int16_t> first = record();
  EXPECT_EQ(first.size(), static_cast<size_t>(4 * kRate));
  EXPECT_GT(peak(first, 0, first.size()), 0.1f);
  EXPECT_EQ(first, record());
}

TEST(MixerOnShippedSounds, ManySourcesAtOnceKeepTheVoicesBounded) {
  App app;
  std::vector<int16_t> out;
  Mixer mixer(app, std::make_unique<Recording>(out));
  // Each one-shot has a source of its own, so the merging of one source's repeated calls does not
  // thin them out and the limit on voices is what gets tested.
  for (int i = 0; i < 50; ++i) app.createObject("crowd")->addComponent<AudioSource>()->playOneShot(i % 2 ? "hit" : "jump");
  app.runFrames(1);
  EXPECT_LE(mixer.voiceCount(), Mixer::kMaxVoices);
  // Both shipped clips have to end within this second; a longer replacement for either would need
  // a longer run here.
  app.runFor(1.0);
  EXPECT_EQ(mixer.voiceCount(), 0u) << "every one-shot ends";
}

}  // namespace
}  // namespace tarrow::audio
