#pragma once
// Shows what the character is doing through its Animator: every frame it sets "PlanarSpeed",
// "VerticalSpeed", "HorizontalAxis", "VerticalAxis" (the stick in the character's own frame),
// "Height" (distance down to the ground, 0 when standing), "Grounded", "Stable", "Jetpack"
// and "Dash". It also carries the animation set in use (normal or ninja) to the Animator.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class Animator;
class CharacterActor;
class CharacterBrain;

class CharacterState : public Component {
 public:
  static constexpr float kMaxHeight = 10.0f;  ///< "Height" when no ground is this close

  Ref<CharacterActor> actor;    ///< found on or above the object when left empty
  Ref<CharacterBrain> brain;    ///< found on the actor's object or below it when left empty
  Ref<Animator> animator;       ///< found below the actor's object when left empty

  void setAnimationSet(const std::string& set);
  const std::string& animationSet() const { return set_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void findParts();
  std::string set_;
};

}  // namespace tarrow
