#pragma once
// The rising lava of the fire tower: it climbs with the shared match clock, by default one unit
// per 1.7 s from height 0, and is left where it is once past its top. A course sets its own
// start, pace and top, and a speed-up that makes it press harder the longer the match lasts.
// What touching it does is the player's own rule (the death volumes it carries).
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {

class AsteroidsGameManager;

class moveLava : public Component {
 public:
  Ref<AsteroidsGameManager> sceneConfig;
  float clockScale = 1.7f;         ///< match seconds per unit of height at the start
  float speedUp = 0.0f;            ///< units per second², added to the rise as the clock runs
  float startHeight = 0.0f;        ///< world units at clock 0
  float top = 68.8f;               ///< no longer moved above this height
  float x = 98.8f, z = 90.92f;     ///< where the lava column stands

  /// The lava's height at `clock` seconds of the match.
  float heightAt(double clock) const;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace tarrow
