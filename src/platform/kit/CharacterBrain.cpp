/*
 * Passes one frame's actions from an input source to the actor. Update stores them even when there
 * is no usable actor, so readers of actions() still see them; jumps and dashes go on as requests
 * that the actor settles in its physics steps.
 */
#include "platform/kit/CharacterBrain.h"

#include "platform/engine/App.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterInputSource.h"

namespace tarrow {

void CharacterBrain::Start() {
  if (!actor) actor = gameObject().getComponentInParent<CharacterActor>();
  if (!input) input = gameObject().getComponentInParent<CharacterInputSource>();
  if (!actor) app().log().warningf("{}: the brain has no character actor", name());
}

Vec3 CharacterBrain::cameraRelative(const Vec2& axes) const {
  Vec3 forward(0, 0, 1), right(1, 0, 0);
  if (GameObject* camera = cameraReference.get()) {
    Vec3 f = camera->transform().forward();
    f.y = 0.0f;
    // A camera looking straight up or down has no heading, so the world axes stay in use.
    if (glm::length(f) > 1e-4f) {
      forward = glm::normalize(f);
      right = Vec3(forward.z, 0.0f, -forward.x);
    }
  }
  Vec3 direction = right * axes.x + forward * axes.y;
  float length = glm::length(direction);
  // A full diagonal (1, 1) has length 1.41 and is cut to 1; shorter pushes keep their length for
  // slower walking.
  return length > 1.0f ? direction / length : direction;
}

void CharacterBrain::Update() {
  CharacterInputSource* source = input.get();
  if (source && source->isActiveAndEnabled()) {
    actions_ = source->readActions(*this);
  } else {
    actions_ = {};
    actions_.jetPack = mirroredJetPack_;
  }
  CharacterActor* a = actor.get();
  if (!a || !a->isActiveAndEnabled()) return;
  a->setMoveDirection(actions_.movement);
  a->setJetPack(actions_.jetPack);
  if (actions_.jump) a->requestJump();
  if (actions_.dash) a->requestDash();
}

void CharacterBrain::setJetPack(bool on) {
  mirroredJetPack_ = on;
  actions_.jetPack = on;
}

void CharacterBrain::OnDisable() {
  actions_ = {};
  // The mirrored jet pack stays readable while the actor itself is told to stop flying.
  actions_.jetPack = mirroredJetPack_;
  if (CharacterActor* a = actor.get()) {
    a->setMoveDirection(Vec3(0.0f));
    a->setJetPack(false);
  }
}

}  // namespace tarrow
