/*
 * Loads the effect presets and runs each effect's particles. play() only raises a counter; the
 * next Update() notices the change, restarts the effect through start(), sends out what the rate
 * owes and then moves and ages the particles. Stopping ends emission but not the motion of
 * particles already in flight.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"

namespace tarrow {

namespace {

// A direction within `spread` degrees of `axis`, evenly over the cap of the sphere.
Vec3 within(const Vec3& axis, float spreadDegrees, Random& random) {
  // An axis of almost no length cannot be normalised, so it counts as straight up.
  Vec3 a = glm::length(axis) > 1e-5f ? glm::normalize(axis) : Vec3(0, 1, 0);
  float cosMax = std::cos(glm::radians(std::clamp(spreadDegrees, 0.0f, 180.0f)));
  // Equal steps of z cover equal areas of a sphere, which makes the draw even. A spread of 30
  // degrees draws z from about 0.866 to 1, and 180 degrees from -1 to 1.
  float z = random.range(cosMax, 1.0f);
  float around = random.range(0.0f, 2.0f * maths::kPi);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vec3 u = std::abs(a.y) < 0.9f ? glm::normalize(glm::cross(a, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
  Vec3 v = glm::cross(a, u);
  return a * z + u * (r * std::cos(around)) + v * (r * std::sin(around));
}

void readEmitter(FieldReader& r, EmitterSettings& s) {
  r("rate", s.rate);
  r("burst", s.burst);
  r("duration", s.duration);
  r("lifetime", s.lifetime);
  r("speed", s.speed);
  r("direction", s.direction);
  r("spread", s.spread);
  r("gravity", s.gravity);
  r("drag", s.drag);
  r("size", s.size);
  r("colors", s.colors);
  r("endAlpha", s.endAlpha);
  r("area", s.area);
  r("mesh", s.mesh);
  r("glow", s.glow);
  r("maxParticles", s.maxParticles);
}

}  // namespace

ParticlePresets::ParticlePresets(App& app) {
  std::filesystem::path file = app.assetsDir() / "effects.json";
  if (!std::filesystem::exists(file)) return;
  error_ = readNamedEntries(app, file, [this](const std::string& name, FieldReader& r) {
    EmitterSettings s;
    readEmitter(r, s);
    if (r.ok()) presets_.emplace(name, s);
  });
  if (error_.empty()) return;
  app.log().errorf("{}; effects are left without a look", error_);
  presets_.clear();
}

const EmitterSettings* ParticlePresets::find(const std::string& name) const {
  auto it = presets_.find(name);
  return it == presets_.end() ? nullptr : &it->second;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::start() {
  if (!presetRead_ && !preset.empty()) {
    // Set before the lookup, so a missing preset warns once and not at every play.
    presetRead_ = true;
    if (const EmitterSettings* look = app().shared<ParticlePresets>().find(preset)) settings = *look;
    else app().log().warningf("effect '{}' on '{}' has no preset in assets/effects.json", preset, gameObject().name());
  }
  playedFor_ = 0.0;
  owed_ = 0.0f;
  emit(settings.burst);
}

void ParticleSystem::emit(int count) {
  Random& random = random_;
  const Transform& t = transform();
  Vec3 origin = t.position();
  Quat turn = t.rotation();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings.maxParticles; ++i) {
    Particle p;
    Vec3 offset(random.range(-0.5f, 0.5f) * settings.area.x, random.range(-0.5f, 0.5f) * settings.area.y,
                random.range(-0.5f, 0.5f) * settings.area.z);
    p.position = origin + turn * offset;
    p.velocity = turn * within(settings.direction, settings.spread, random) *
                 random.range(settings.speed.x, settings.speed.y);
    // The floor of 0.05 seconds keeps a particle from being born dead.
    p.life = std::max(0.05f, random.range(settings.lifetime.x, settings.lifetime.y));
    p.spin = random.range(0.0f, 360.0f);
    p.color = settings.colors.empty() ? Color::white()
                                      : settings.colors[random.range(0, static_cast<int>(settings.colors.size()))];
    particles_.push_back(p);
    ++emitted_;
  }
}

void ParticleSystem::Update() {
  float dt = static_cast<float>(app().deltaTime());
  // Several play() calls within one frame restart the effect once.
  if (playCount() != plays_) {  // play() was called since the last frame
    plays_ = playCount();
    if (isPlaying()) start();
  }
  if (isPlaying()) {
    playedFor_ += dt;
    if (settings.duration <= 0.0f || playedFor_ <= settings.duration) {
      // Whole particles are sent and the fraction is carried over: a rate of 30 at 60 frames per
      // second owes 0.5 a frame, so one leaves every second frame.
      owed_ += settings.rate * dt;
      int now = static_cast<int>(owed_);
      owed_ -= static_cast<float>(now);
      emit(now);
    }
  }
  // The exponential makes the slowing depend on elapsed time, not on the number of frames.
  float slow = std::exp(-settings.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= settings.gravity * dt;
    p.velocity *= slow;
    p.position += p.velocity * dt;
    p.spin += 240.0f * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

}  // namespace tarrow
