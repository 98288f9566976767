#pragma once
// Turns what the player asks for (from an input source: touch controls, keyboard or a bot)
// into the actor's moves: each frame it reads the source, keeps the actions for the game to
// read (the dash and jet-pack actions drive the match rules) and hands them to the actor.
// A disabled brain asks for nothing, so the character stops.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/kit/CharacterActions.h"

namespace tarrow {

class CharacterActor;
class CharacterInputSource;
class GameObject;

class CharacterBrain : public Component {
 public:
  Ref<CharacterActor> actor;          ///< found on or above the brain's object when left empty
  Ref<CharacterInputSource> input;    ///< found on or above the brain's object when left empty
  Ref<GameObject> cameraReference;    ///< stick input turns with its yaw; world axes when empty

  /// This frame's actions.
  const CharacterActions& actions() const { return actions_; }
  /// Mirrors another device's jet-pack action on a copy that follows its stream: it reads as
  /// actions().jetPack from now on, unless an active input source of this brain says otherwise.
  void setJetPack(bool on);
  /// Stick axes (x right, y forward) as a world direction seen from the camera reference.
  Vec3 cameraRelative(const Vec2& axes) const;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  CharacterActions actions_;
  bool mirroredJetPack_ = false;
};

}  // namespace tarrow
