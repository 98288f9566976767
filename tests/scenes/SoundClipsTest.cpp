// The shipped content and its sounds: every clip a course, a prefab, the menu or a game event
// asks for is a file in assets/sounds/ that plays, and no two sounds are the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MenuHarness.h"
#include "course/Bounce.h"
#include "course/desactive_enterTrigger.h"
#include "match/AsteroidsGameManager.h"
#include "match/NetworkConfig.h"
#include "match/Player_NetConfig.h"
#include "match/ResultJingle.h"
#include "platform/audio/SoundClip.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/SpinWheel.h"
#include "scenes/CourseScenes.h"

namespace tarrow {
namespace {

/// Clip name → where it was asked for (the first place found).
using Wanted = std::map<std::string, std::string>;

// Blank names are dropped, since an unset clip field asks for nothing. `emplace` leaves an
// existing entry alone, so the place reported for a clip is the one that named it first.
void want(Wanted& wanted, const std::string& clip, const std::string& where) {
  if (!clip.empty()) wanted.emplace(clip, where);
}

/// Every clip the live objects of the device name: sources' own clips and the clip fields of
/// the components that play one-shots.
void collect(App& app, const std::string& where, Wanted& wanted) {
  for (auto* s : app.findObjectsOfType<AudioSource>(true)) want(wanted, s->clip(), where + " " + s->gameObject().name());
  for (auto* p : app.findObjectsOfType<Player_NetConfig>(true)) {
    for (const std::string* clip : {&p->JumpClip, &p->DashClip, &p->finishClip, &p->net.hitclip})
      want(wanted, *clip, where + " Player_NetConfig");
  }
  for (auto* n : app.findObjectsOfType<NetworkConfig>(true)) want(wanted, n->somJumpClip, where + " NetworkConfig");
  for (auto* g : app.findObjectsOfType<desactive_enterTrigger>(true)) want(wanted, g->sound_glassImpact, where + " glass");
  for (auto* b : app.findObjectsOfType<Bounce>(true)) want(wanted, b->hit, where + " Bounce");
  for (auto* w : app.findObjectsOfType<SpinWheel>(true)) want(wanted, w->tickClip, where + " SpinWheel");
  for (auto* b : app.findObjectsOfType<Button>(true)) want(wanted, b->clickClip, where + " " + b->gameObject().name());
  for (auto* m : app.findObjectsOfType<AsteroidsGameManager>(true)) {
    want(wanted, m->beepClip, where + " countdown");
    want(wanted, m->goClip, where + " countdown");
  }
}

// The assertion returns from this function at the first unreadable clip, so later names go
// unchecked in that run. Loudness is the largest absolute sample: a clip peaking at 0.25 fails,
// one at 0.31 passes, and one with no samples stays at 0 and fails.
void expectPlayable(App& app, const Wanted& wanted) {
  for (const auto& [clip, where] : wanted) {
    auto path = app.assetsDir() / "sounds" / (clip + ".wav");
    audio::ClipReadResult read = audio::readWavFile(path);
    ASSERT_TRUE(read.clip) << "\"" << clip << "\" (asked for by " << where << "): " << read.error;
    float top = 0.0f;
    for (float s : read.clip->samples) top = std::max(top, std::abs(s));
    EXPECT_GT(top, 0.3f) << clip << " is near silence";
  }
}

TEST(SoundClips, EveryClipACourseOrAPrefabNamesIsAShippedSound) {
  App probe;
  std::vector<std::string> courses = courseSceneNames(probe);
  ASSERT_FALSE(courses.empty());
  Wanted wanted;
  for (const std::string& course : courses) {
    // A new App per course keeps one course's objects out of the next one's scan; only `wanted`
    // carries over.
    App app;
    registerCourseScenes(app);
    ASSERT_TRUE(app.scenes().load(course)) << course;
    collect(app, course, wanted);
    for (const std::string& prefab : app.prefabs().names()) {
      app.instantiate(prefab);
      // The scan covers the whole app, so the course's objects and earlier prefabs are met again
      // here. Their first label stands, and "prefab ..." marks just the clips that were not known
      // before.
      collect(app, "prefab " + prefab, wanted);
    }
  }
  // The jingles are constants rather than fields of a component that `collect` reads, so they have
  // to be added by hand.
  want(wanted, kWinJingle, "a won match");
  want(wanted, kLoseJingle, "a lost match");
  // A check on the collection itself: if `collect` stopped reading some field, its clips would
  // vanish from the map and `expectPlayable` would pass without having looked at them.
  for (const char* clip : {"music_sky", "music_ice", "music_jungle", "music_fire", "glass_impact", "jump", "dash", "hit",
                           "finish", "countdown_beep", "countdown_go", "click", "footstep"})
    EXPECT_TRUE(wanted.count(clip)) << clip << " is asked for by no course or prefab: the collection missed it";
  expectPlayable(probe, wanted);
}

TEST(SoundClips, TheMenusMusicWheelAndButtonsHaveTheirSounds) {
  // Declared before the device that is given it, so it is destroyed after the device.
  test::LiveBackend backend;
  test::Device device(backend, "menu");
  device.openMenu();
  Wanted wanted;
  collect(device.app(), "menu", wanted);
  // These three must be found by name, because a menu that yielded no clips would otherwise pass
  // with an empty map.
  EXPECT_TRUE(wanted.count("menu_music"));
  EXPECT_TRUE(wanted.count("wheel_tick"));
  EXPECT_TRUE(wanted.count("click"));
  expectPlayable(device.app(), wanted);
}

TEST(SoundClips, EverySoundIsOneOfItsOwn) {
  App app;
  // The key is the full list of samples, so two files collide only when their length and every
  // sample match; a single differing sample makes them distinct. The value is the file's name,
  // kept for the failure message.
  std::map<std::vector<float>, std::string> seen;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(app.assetsDir() / "sounds")) {
    if (entry.path().extension() != ".wav") continue;
    audio::ClipReadResult read = audio::readWavFile(entry.path());
    ASSERT_TRUE(read.clip) << entry.path() << ": " << read.error;
    // For a repeated sound nothing is inserted and `it` points at the earlier file, which is how
    // the message can name both.
    auto [it, fresh] = seen.emplace(read.clip->samples, entry.path().stem().string());
    EXPECT_TRUE(fresh) << entry.path().stem() << " is the same sound as " << it->second;
    ++files;
  }
  // With fewer than two files there would have been nothing to compare.
  EXPECT_GT(files, 1);
}

}  // namespace
}  // namespace tarrow
