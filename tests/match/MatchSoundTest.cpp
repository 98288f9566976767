// A match as one player hears it: a mixer on the player's device records what the course's
// music, the countdown, the player's own moves and the finish sound like, on the room's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MatchGame.h"
#include "fixtures/SoundRecording.h"
#include "match/ResultJingle.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/AudioSource.h"

namespace tarrow::testing {
namespace {

using Recording = test::SoundRecording;
using test::peak;

// std::count returns a signed number; the cast lets the tests compare it with 1u and 3u without
// mixing signs.
size_t count(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<size_t>(std::count(list.begin(), list.end(), item));
}

// Ana is the listener and Bia a bot that fills the match. The mixer appends Ana's sound to one
// growing buffer, and a test notes the buffer's size before an action to judge only what follows
// it.
class MatchSoundTest : public ::testing::Test, public MatchGame {
 protected:
  // The MatchGame base is built before the members, so addPlayer can already be used to bind ana.
  // Ana is added first and therefore creates the room.
  MatchSoundTest() : ana(addPlayer("Ana")) {
    addPlayer("Bia", true);
    mixer = std::make_unique<audio::Mixer>(ana, std::make_unique<Recording>(heard));
  }
  // The mixer was given both ana and the buffer, so it goes while the two still exist.
  ~MatchSoundTest() override { mixer.reset(); }

  AudioSource* music() { return sceneOf(ana)->gameObject().getComponent<AudioSource>(); }

  App& ana;
  std::vector<int16_t> heard;
  // Declared after the buffer it records into: members are destroyed in reverse order.
  std::unique_ptr<audio::Mixer> mixer;
};

TEST_F(MatchSoundTest, TheCourseMusicAndTheCountdownAreHeardAndEveryClipPlayedExists) {
  ASSERT_TRUE(startMatch(roomkinds::custom, "FallGlass"));
  ASSERT_NE(music(), nullptr);
  EXPECT_EQ(music()->clip(), "music_sky");
  EXPECT_TRUE(music()->isPlaying()) << "the course's music starts with the scene";
  // Marks where the next second begins, so that countdown sounds recorded earlier cannot pass for
  // music.
  size_t now = heard.size();
  sim.runFor(1.0);
  EXPECT_GT(peak(heard, now), 0.05f) << "and is heard";

  const auto& ui = interfaceSounds(ana).oneShots();
  EXPECT_GE(count(ui, "countdown_beep"), 3u) << "a beep for each second the countdown shows";
  EXPECT_EQ(count(ui, "countdown_go"), 1u);
  EXPECT_EQ(ana.log().count("plays silent"), 0u) << "every clip the match played is a shipped sound";
}

TEST_F(MatchSoundTest, AScriptedJumpIsHeardOverSilenceAndCrossingTheLineSoundsTheFinishAndAJingle) {
  ASSERT_TRUE(startMatch(roomkinds::custom, "FallGlass"));
  // With the music off, the peak measured after the press can only come from the jump.
  music()->setMute(true);
  sim.runFor(1.0);
  size_t before = heard.size();
  sim.runFor(0.5);
  // An assertion, because the jump's level below means nothing unless it was quiet before.
  ASSERT_LT(peak(heard, before), 0.01f) << "quiet with the music muted and the player standing";

  size_t jumpAt = heard.size();
  press(ana, "Jump");
  sim.runFor(0.4);
  EXPECT_EQ(count(own(ana)->playerAudio->oneShots(), "jump"), 1u);
  EXPECT_GT(peak(heard, jumpAt), 0.3f) << "the jump is heard";

  ASSERT_TRUE(sim.runUntil([&] { return own(ana)->characterActor->isGrounded(); }, 3.0));
  // Lets the jump and the landing die away before the finish is tested.
  sim.runFor(1.0);
  putInto(ana, "Finish");
  ASSERT_TRUE(sim.runUntil([&] { return own(ana)->net.finishGame; }, 2.0));
  EXPECT_EQ(count(own(ana)->playerAudio->oneShots(), "finish"), 1u);
  // Bound once and read again in each step of the wait, so it has to refer to the live list.
  const auto& ui = interfaceSounds(ana).oneShots();
  // Waits for either jingle, so that a wrong one fails the next check by name and not as a
  // timeout.
  ASSERT_TRUE(sim.runUntil([&] { return count(ui, kWinJingle) + count(ui, kLoseJingle) == 1; }, 5.0))
      << "one result jingle";
  EXPECT_EQ(count(ui, kWinJingle), 1u) << "the first over the line wins";
  size_t jingleAt = heard.size();
  sim.runFor(0.5);
  EXPECT_GT(peak(heard, jingleAt), 0.1f);
  sim.runFor(10.0);  // the other player finishes, the panels name the winner again
  EXPECT_EQ(count(ui, kWinJingle) + count(ui, kLoseJingle), 1u) << "once a match";
}

}  // namespace
}  // namespace tarrow::testing
