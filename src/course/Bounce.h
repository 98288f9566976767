#pragma once
// A push pad or bumper. A player running into it is thrown back along the contact normal; a
// player entering its volume is launched along its own facing; a pad carried by a player
// knocks that player back when another one runs in. A volume tagged "BlockDash" carries one
// for its values only: the player's own rule reads `force` and `stunTime` there.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

class Bounce : public Component {
 public:
  float force = 10.0f;       ///< units per second
  float stunTime = 0.5f;     ///< seconds the push lasts
  Vec3 hitDir{0.0f};         ///< the last push direction
  bool player = false;       ///< the pad sits on a player
  std::string hit = "hit";   ///< sound clip played when a punch lands on the pad

  /// Pushes the player controller on `other`'s object as a solid contact would.
  void receive(GameObject& other);

 protected:
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace tarrow
