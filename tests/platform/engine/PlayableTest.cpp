/*
 * Drives sounds, particle bursts and animators through a fresh App and checks how they follow the
 * object or component they sit on. Activation decides what plays, runFor moves the clock that clip
 * events wait on, and results are read back from the components' recorded history or from a vector
 * the event callbacks append to.
 */
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"

namespace tarrow::test {
namespace {

TEST(Playable, SoundsAndEffectsStopWithTheirObject) {
  App app;
  GameObject* go = app.createObject("fx");
  auto* sound = go->addComponent<AudioSource>();
  sound->setLoop(true);
  sound->play();
  sound->playOneShot("punch");
  sound->playOneShot("glass", 0.4f);
  EXPECT_TRUE(sound->isPlaying());
  go->setActive(false);
  EXPECT_FALSE(sound->isPlaying());
  go->setActive(true);
  EXPECT_FALSE(sound->isPlaying()) << "a loop does not resume by itself";
  EXPECT_EQ(sound->oneShots(), (std::vector<std::string>{"punch", "glass"}));
  EXPECT_EQ(sound->oneShotVolumes(), (std::vector<float>{1.0f, 0.4f}));

  // The object is switched off before the component is added, which leaves time to set
  // playOnAwake. The burst then begins on activation, and playCount shows that it began once
  // rather than twice.
  GameObject* burst = app.createObject("burst");
  burst->setActive(false);
  auto* particles = burst->addComponent<ParticleSystem>();
  particles->playOnAwake = true;
  EXPECT_FALSE(particles->isPlaying());
  burst->setActive(true);
  EXPECT_TRUE(particles->isPlaying());
  EXPECT_EQ(particles->playCount(), 1);
}

TEST(Playable, AnimatorKeepsParametersAndFiredTriggers) {
  App app;
  auto* anim = app.createObject("char")->addComponent<Animator>();
  anim->setFloat("PlanarSpeed", 3.5f);
  anim->setBool("Grounded", true);
  anim->setTrigger("Attack");
  anim->setTrigger("Attack");
  anim->setTrigger("Emote");
  EXPECT_EQ(anim->getFloat("PlanarSpeed"), 3.5f);
  EXPECT_TRUE(anim->getBool("Grounded"));
  EXPECT_EQ(anim->getInteger("missing"), 0);
  EXPECT_EQ(anim->triggerCount("Attack"), 2);
  // Resetting clears the count of this trigger but not the history: two Attack firings and one
  // Emote still make three entries.
  anim->resetTrigger("Attack");
  EXPECT_EQ(anim->triggerCount("Attack"), 0);
  EXPECT_EQ(anim->firedTriggers().size(), 3u) << "the history keeps every firing";
}

TEST(Playable, ClipEventsRunIntoTheClipAndRestartWithIt) {
  App app;
  auto* anim = app.createObject("char")->addComponent<Animator>();
  std::vector<std::string> ran;
  anim->addClipEvent("Attack", 0.2, [&] { ran.push_back("swoosh"); });
  anim->addClipEvent("Attack", 0.5, [&] { ran.push_back("end"); });
  anim->addClipEvent("Win", 0.1, [&] { ran.push_back("win"); });

  anim->setTrigger("Attack");
  app.runFor(0.1);
  anim->setTrigger("Attack");  // starts over: the first start's events are dropped
  // The restart at 0.1 s moves swoosh to 0.3 s and end to 0.6 s. This run stops near 0.35 s, so
  // one swoosh is expected; had the first start's events survived, the one due at 0.2 s would have
  // added a second.
  app.runFor(0.25);
  EXPECT_EQ(ran, (std::vector<std::string>{"swoosh"}));
  app.runFor(0.3);
  EXPECT_EQ(ran, (std::vector<std::string>{"swoosh", "end"}));

  ran.clear();
  anim->setSpeed(2.0f);
  anim->play("Win");
  app.runFor(0.06);
  EXPECT_EQ(ran, (std::vector<std::string>{"win"})) << "twice the speed, half the time";
  anim->setSpeed(1.0f);
  anim->play("Win");
  anim->setEnabled(false);
  app.runFor(0.2);
  // The single entry is the one left by the earlier Win; the second Win adds nothing.
  EXPECT_EQ(ran.size(), 1u) << "a disabled animator runs no events";
}

}  // namespace
}  // namespace tarrow::test
