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
  EXPECT_TRUE(sound->isPlaying());
  go->setActive(false);
  EXPECT_FALSE(sound->isPlaying());
  go->setActive(true);
  EXPECT_FALSE(sound->isPlaying()) << "a loop does not resume by itself";
  EXPECT_EQ(sound->oneShots(), (std::vector<std::string>{"punch"}));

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
  anim->resetTrigger("Attack");
  EXPECT_EQ(anim->triggerCount("Attack"), 0);
  EXPECT_EQ(anim->firedTriggers().size(), 3u) << "the history keeps every firing";
}

}  // namespace
}  // namespace tarrow::test
