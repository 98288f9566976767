#pragma once
// A particle effect: while it plays, its emitter sends out particles from the object (a burst
// at the start, then a steady rate), each flying, falling, growing or shrinking and fading
// over its lifetime on the App's clock, so tests step it on virtual time. The look comes from
// a named preset of assets/effects.json (see ParticlePresets) or from the settings set here.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/engine/Playable.h"
#include "platform/engine/Random.h"
#include "platform/ui/Color.h"

namespace tarrow {

struct EmitterSettings {
  float rate = 0.0f;          ///< particles per second while playing
  int burst = 0;              ///< particles at once when it starts playing
  float duration = 0.0f;      ///< seconds of steady emission after play(); 0: until stopped
  Vec2 lifetime{1.0f, 1.0f};  ///< seconds, drawn between the two
  Vec2 speed{1.0f, 2.0f};     ///< units/s, drawn between the two
  Vec3 direction{0, 1, 0};    ///< in the object's frame
  float spread = 30.0f;       ///< degrees around the direction (180: every way)
  float gravity = 0.0f;       ///< units/s² downwards (negative rises)
  float drag = 0.0f;          ///< 1/s: how fast the particles slow down
  Vec2 size{0.2f, 0.2f};      ///< units across, at birth and at death
  std::vector<Color> colors{Color::white()};  ///< each particle takes one
  float endAlpha = 0.0f;      ///< opacity at death, over the colour's own
  Vec3 area{0.0f};            ///< a box (units) around the object the particles start in
  std::string mesh = "sphere";  ///< "sphere" (puffs, bubbles) or "cube" (confetti, shards)
  float glow = 0.0f;          ///< 0 lit … 1 shines in its own colour (sparks, flames)
  int maxParticles = 400;
};

struct Particle {
  Vec3 position{0.0f};  ///< world units
  Vec3 velocity{0.0f};
  float age = 0.0f, life = 1.0f;  ///< seconds
  float spin = 0.0f;              ///< degrees about its own axis
  Color color;

  float progress() const { return life > 0.0f ? age / life : 1.0f; }
};

class ParticleSystem : public Playable {
 public:
  bool playOnAwake = false;
  /// The preset of assets/effects.json this effect looks like; read when it first plays.
  std::string preset;
  EmitterSettings settings;

  const std::vector<Particle>& particles() const { return particles_; }
  /// How many particles it has sent out since it was made.
  int emitted() const { return emitted_; }

  void OnEnable() override;
  void Update() override;

 private:
  void start();
  void emit(int count);

  std::vector<Particle> particles_;
  /// Its own draws, so an effect never changes what the game's seeded generator deals.
  Random random_{0x5eed};
  int plays_ = 0;             ///< the play count seen
  double playedFor_ = 0.0;    ///< seconds since the last play()
  float owed_ = 0.0f;         ///< particles due from the rate, not sent yet
  int emitted_ = 0;
  bool presetRead_ = false;
};

/// The effect presets of assets/effects.json by name, each an emitter's settings; read once
/// per App, a fault logged with the file and the entry.
class ParticlePresets {
 public:
  explicit ParticlePresets(class App& app);
  const EmitterSettings* find(const std::string& name) const;
  const std::string& error() const { return error_; }
  const std::map<std::string, EmitterSettings>& all() const { return presets_; }

 private:
  std::map<std::string, EmitterSettings> presets_;
  std::string error_;
};

}  // namespace tarrow
