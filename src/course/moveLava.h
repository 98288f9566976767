#pragma once
// The rising lava of the fire tower: it climbs one unit per 1.7 s of the shared match clock
// from height 0 and is left where it is once past 68.8. What touching it does is the
// player's own rule (the death volumes it carries).
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {

class AsteroidsGameManager;

class moveLava : public Component {
 public:
  static constexpr float kClockScale = 1.7f;  ///< match seconds per unit of height
  static constexpr float kTop = 68.8f;        ///< no longer moved above this height
  static constexpr float kX = 98.8f, kZ = 90.92f;  ///< where the lava column stands

  Ref<AsteroidsGameManager> sceneConfig;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace tarrow
