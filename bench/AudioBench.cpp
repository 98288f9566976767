// What the mixer costs a frame: one 60 Hz frame of a busy match (a music loop, footsteps and
// a crowd of one-shots over dozens of silent sources) mixed at 44.1 kHz, as the window does.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>

#include "platform/audio/Mixer.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"

namespace tarrow {
namespace {

/// Takes the samples and drops them: the device's share of the work is SDL's.
class Discard : public audio::AudioOutput {
 public:
  int sampleRate() const override { return 44100; }
  void write(std::span<const int16_t> samples) override { benchmark::DoNotOptimize(samples.data()); }
};

void BM_MixFrame(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  App app;
  audio::Mixer mixer(app, std::make_unique<Discard>());
  auto* music = app.createObject("Musica")->addComponent<AudioSource>();
  music->setClip("music_sky");
  music->setLoop(true);
  music->play();
  // The glass panes of a course: sources that stay silent until a player breaks one.
  for (int i = 0; i < 60; ++i) app.createObject("pane")->addComponent<AudioSource>();
  std::vector<AudioSource*> crowd;
  for (int i = 0; i < voices; ++i) crowd.push_back(app.createObject("player")->addComponent<AudioSource>());
  const char* clips[] = {"footstep", "glass_impact", "hit", "jump", "dash"};
  int frame = 0;
  for (auto _ : state) {
    // Keep `voices` one-shots sounding: each source starts a new one as its last ends.
    if (frame++ % 20 == 0)
      for (int i = 0; i < voices; ++i) crowd[i]->playOneShot(clips[i % 5]);
    app.step();
  }
  state.counters["voices"] = static_cast<double>(mixer.voiceCount());
}
BENCHMARK(BM_MixFrame)->Arg(0)->Arg(8)->Arg(31)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarrow
