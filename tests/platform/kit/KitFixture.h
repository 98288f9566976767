#pragma once
// A character as the match scenes build it: the actor on the root, the brain (fed by the
// touch controls) and the state component on children, an Animator on the model.
#include "platform/engine/Animator.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/CharacterState.h"
#include "platform/kit/TouchCharacterInput.h"
#include "platform/kit/TouchInput.h"
#include "platform/physics/PhysicsFixture.h"

namespace tarrow::testing {

struct Character {
  GameObject* root = nullptr;
  CharacterActor* actor = nullptr;
  CharacterBrain* brain = nullptr;
  CharacterState* state = nullptr;
  Animator* animator = nullptr;
};

class KitFixture : public PhysicsFixture {
 protected:
  /// An actor alone, moved by the test through its own operations.
  Character character(const std::string& name, const Vec3& feet) {
    Character c;
    c.root = app.createObject(name);
    c.root->setTag("Player");
    c.root->transform().setPosition(feet);
    c.actor = c.root->addComponent<CharacterActor>();
    return c;
  }

  /// A whole player character, moved by the touch controls.
  Character player(const std::string& name, const Vec3& feet) {
    auto batch = app.batch();
    Character c = character(name, feet);
    GameObject* brain = app.createObject("Brain", c.root);
    brain->addComponent<TouchCharacterInput>();
    c.brain = brain->addComponent<CharacterBrain>();
    GameObject* model = app.createObject("Model", c.root);
    c.animator = model->addComponent<Animator>();
    GameObject* state = app.createObject("State", c.root);
    c.state = state->addComponent<CharacterState>();
    return c;
  }

  /// A board tilted about Z by the given degrees, its top surface passing through the origin.
  GameObject* ramp(float degrees) {
    GameObject* o = app.createObject("Ramp");
    Quat tilt = maths::angleAxis(degrees, Vec3(0, 0, 1));
    o->transform().setRotation(tilt);
    o->transform().setPosition(tilt * Vec3(0, -0.5f, 0));
    o->addComponent<BoxCollider>(Vec3(40, 1, 10));
    return o;
  }

  TouchInput& touch() { return app.shared<TouchInput>(); }

  /// Steps until the actor has stood on the ground for a few steps.
  void settle(CharacterActor* actor) {
    ASSERT_TRUE(app.runUntil([&] { return actor->isGrounded(); }, 5.0));
    run(0.2);
  }
};

}  // namespace tarrow::testing
