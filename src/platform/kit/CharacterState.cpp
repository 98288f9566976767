/*
 * Copies the character's motion into Animator parameters once per frame, after the regular
 * updates. The missing references are looked up by findParts, from Start or from an earlier
 * setAnimationSet, and until both actor and animator exist nothing is written.
 */
#include "platform/kit/CharacterState.h"

#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

void CharacterState::findParts() {
  if (!actor) actor = gameObject().getComponentInParent<CharacterActor>();
  // Searching from the actor's object also finds a brain or animator on a sibling branch of this
  // component.
  GameObject* root = actor ? &actor->gameObject() : &gameObject();
  if (!brain) brain = root->getComponentInChildren<CharacterBrain>(true);
  if (!animator) animator = root->getComponentInChildren<Animator>(true);
}

void CharacterState::setAnimationSet(const std::string& set) {
  // Kept so that Start can apply the set if no Animator was found yet.
  set_ = set;
  findParts();
  if (Animator* a = animator.get()) a->setAnimationSet(set);
}

void CharacterState::Start() {
  findParts();
  if (Animator* a = animator.get(); a && !set_.empty()) a->setAnimationSet(set_);
}

void CharacterState::LateUpdate() {
  CharacterActor* a = actor.get();
  Animator* anim = animator.get();
  if (!a || !anim) return;
  Vec3 velocity = a->velocity();
  anim->setFloat("PlanarSpeed", glm::length(a->planarVelocity()));
  anim->setFloat("VerticalSpeed", velocity.y);

  // The stick in the character's own frame: x to its right, y ahead.
  Vec3 move = a->moveDirection();
  Vec3 forward = a->transform().forward();
  Vec3 right = a->transform().right();
  // Projecting on the character's axes gives (0, 1) for a full push straight ahead and (1, 0) for
  // one to its right.
  anim->setFloat("HorizontalAxis", glm::dot(move, right));
  anim->setFloat("VerticalAxis", glm::dot(move, forward));

  float height = 0.0f;
  if (!a->isGrounded()) {
    QueryFilter notSelf;
    notSelf.ignoreBody = a->body();
    auto hit = PhysicsWorld::of(app()).raycast(a->position() + Vec3(0, 0.05f, 0), Vec3(0, -1, 0), kMaxHeight, notSelf);
    // The ray starts 0.05 above the feet to stay clear of the floor's surface, and that lift is
    // taken off again: a hit at 1.25 gives a height of 1.2.
    height = hit ? std::max(0.0f, hit->distance - 0.05f) : kMaxHeight;
  }
  anim->setFloat("Height", height);
  anim->setBool("Grounded", a->isGrounded());
  anim->setBool("Stable", a->isStable());
  CharacterBrain* b = brain.get();
  anim->setBool("Jetpack", b && b->actions().jetPack);
  anim->setBool("Dash", a->isDashing());
}

}  // namespace tarrow
