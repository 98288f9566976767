/*
 * Checks that a particle effect sends out, moves and expires its particles in step with the App's
 * virtual time, and that scene files can name shipped presets. The motion tests build an effect
 * from explicit settings, play it, step the App and compare counts, heights and velocities with
 * values worked out by hand. The last test goes through the preset table and the scene loader
 * instead, first with an unknown preset and then with a known one that plays by itself.
 */
#include "platform/engine/ParticleSystem.h"

#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"

namespace tarrow {
namespace {

struct ParticleSystemTest : ::testing::Test {
  App app;

  ParticleSystem* effect(const EmitterSettings& s) {
    GameObject* o = app.createObject("Effect");
    // Ten units up, so the heights tested are measured from 10.
    o->transform().setPosition(Vec3(0, 10, 0));
    auto* p = o->addComponent<ParticleSystem>();
    p->settings = s;
    return p;
  }
  void runFor(double seconds) {
    // Advances by whole frames up to the end time. The small margin in the loop keeps rounding in
    // the summed time from adding one more frame.
    double end = app.time() + seconds;
    while (app.time() < end - 1e-9) app.step();
  }
};

TEST_F(ParticleSystemTest, ABurstAndASteadyRateAreSentOutAndEveryParticleExpiresOnVirtualTime) {
  EmitterSettings s;
  s.burst = 10;
  s.rate = 20;
  s.duration = 1.0f;
  // Both ends of the range are equal, so each particle gets the same lifetime and the time of the
  // last expiry is known.
  s.lifetime = {0.5f, 0.5f};
  s.speed = {2.0f, 2.0f};
  s.gravity = 10.0f;
  ParticleSystem* p = effect(s);
  app.step();
  EXPECT_TRUE(p->particles().empty()) << "nothing before it plays";
  p->play();
  app.step();
  // At least ten and not exactly ten, since the steady rate may already add a particle in the same
  // frame.
  EXPECT_GE(p->emitted(), 10) << "the burst at once";
  runFor(0.4);
  EXPECT_NEAR(p->emitted(), 10 + 20 * 0.4, 2.5);
  for (const Particle& q : p->particles()) EXPECT_LT(q.age, q.life);
  runFor(0.7);  // emission has ended at 1 s
  int sent = p->emitted();
  EXPECT_NEAR(sent, 10 + 20, 2);
  // This goes past 1.5 s, when a particle sent at the very end of the one-second emission has used
  // up its half second.
  runFor(0.6);
  EXPECT_EQ(p->emitted(), sent) << "no more after its duration";
  EXPECT_TRUE(p->particles().empty()) << "every particle has lived its half second";
}

TEST_F(ParticleSystemTest, ParticlesFlyAlongTheirDirectionAndFallByTheirGravity) {
  EmitterSettings s;
  s.burst = 20;
  s.lifetime = {2.0f, 2.0f};
  s.speed = {4.0f, 4.0f};
  s.direction = {0, 1, 0};
  s.spread = 0.0f;
  s.gravity = 10.0f;
  ParticleSystem* p = effect(s);
  p->play();
  app.step();
  // After 0.2 s the rise is about 4 * 0.2 - 0.5 * 10 * 0.04 = 0.6, hence more than 10.4. The top
  // comes at 0.4 s, and by 1.2 s the speed is near 4 - 12 = -8. A lifetime of 2 s keeps the
  // particles alive for both checks.
  runFor(0.2);
  for (const Particle& q : p->particles()) EXPECT_GT(q.position.y, 10.4f) << "straight up at first";
  runFor(1.0);
  for (const Particle& q : p->particles()) EXPECT_LT(q.velocity.y, 0.0f) << "and falling after the top";
  p->stop();
  p->play();  // played again: a second burst
  app.step();
  // The count runs on across stop() and play(): 20 from each burst.
  EXPECT_EQ(p->emitted(), 40);
}

TEST_F(ParticleSystemTest, EveryShippedPresetLoadsAndACourseNamingAnUnknownOneFailsToLoad) {
  const auto& presets = app.shared<ParticlePresets>();
  EXPECT_EQ(presets.error(), "");
  for (const char* name : {"SmokeFallEffect", "HitEffect", "ShatterEffect", "GlassShatterEffect", "CelebrationEffect",
                           "FlagEffect", "FireFist", "EmoteBubble", "DustTrail", "Sparkles", "LavaSplash"}) {
    const EmitterSettings* s = presets.find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->burst > 0 || s->rate > 0) << name << " sends nothing";
    EXPECT_GT(s->lifetime.y, 0.0f) << name;
  }
  auto loaded = loadSceneText(app, R"({ "objects": [
      { "name": "Fx", "components": [ { "type": "ParticleSystem", "preset": "Fireworks" } ] } ] })", "fx.json");
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.error.find("fx.json: object 'Fx' component 'ParticleSystem': field 'preset': no effect 'Fireworks'"),
            std::string::npos)
      << loaded.error;
  // Uses the name "Fx" again after the failed load, so the lookup below relies on that load having
  // left no object behind.
  ASSERT_TRUE(loadSceneText(app, R"({ "objects": [
      { "name": "Fx", "components": [ { "type": "ParticleSystem", "preset": "Sparkles", "playOnAwake": true } ] } ] })",
                            "fx.json"));
  app.step();
  runFor(0.5);
  auto* sparkles = app.find("Fx")->getComponent<ParticleSystem>();
  EXPECT_GT(sparkles->particles().size(), 5u) << "the course's sparkles are seen";
  EXPECT_EQ(sparkles->settings.glow, presets.find("Sparkles")->glow) << "the preset's look";
}

}  // namespace
}  // namespace tarrow
