#pragma once
// A travelling course object of the match manager's pools (a ladder or another object): once
// shown it travels toward −Z; a wall it meets sends it sinking, and 2 s later it goes back to
// where it was created and hands itself back to the manager, which hides it until the next
// spawn. Every device runs the same travel; only the hand-back goes over the network.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {

class AsteroidsGameManager;

class MoveObjectNetwork : public Component {
 public:
  static constexpr double kSinkSeconds = 2.0;  ///< sinking before the hand-back

  int32_t id = 0;                    ///< index in the manager's pool, sent back on return
  bool escada = false;               ///< a ladder: the ladder pool and LadderEnable
  Ref<AsteroidsGameManager> gameMng;
  float m_Speed = 7.0f;              ///< travel and sinking speed, units per second
  bool activeCaida = false;          ///< sinking
  Vec3 defaultPosition{0.0f};        ///< world position when the component was created
  int32_t camadas = 1;               ///< seconds (plus one) of travel after a wall; 1: sink at once

  void DownObject();
  void moveDefaultPosition();

 protected:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace tarrow
