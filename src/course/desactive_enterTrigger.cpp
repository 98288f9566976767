/*
 * Breaks a glass panel when an object tagged Player touches it and desactive is set. Start fills
 * in the renderer, solid box and audio source; the trigger route plays sound and shards before
 * disabling renderer and box, while the collision route has no effects. The same renderer and box
 * are handed to shownAndPassable for streaming.
 */
#include "course/desactive_enterTrigger.h"

#include "course/ShownAndPassable.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Renderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"

namespace tarrow {

void desactive_enterTrigger::Start() {
  if (!mesh) mesh = getComponent<Renderer>();
  // The last solid box wins: the panel may carry its trigger volume as another box.
  for (BoxCollider* b : gameObject().getComponents<BoxCollider>())
    if (!b->isTrigger()) box = b;
  if (!audio) audio = getComponent<AudioSource>();
}

void desactive_enterTrigger::OnTriggerEnter(Collider& other) {
  if (!desactive || other.gameObject().tag() != "Player") return;
  if (auto* a = audio.get()) {
    a->playOneShot(sound_glassImpact);
    a->setVolume(1.0f);
    a->setClip(sound_glassImpact);
    a->play();
  }
  if (!shatterEffect.empty())
    if (GameObject* fx = app().instantiate(shatterEffect, transform().position(), maths::identity()))
      fx->transform().setLocalScale(Vec3(kShardScale));
  // Only the two components go off, so the object stays active; without the box nothing solid
  // holds the player.
  if (auto* m = mesh.get()) m->setEnabled(false);
  if (auto* b = box.get()) b->setEnabled(false);
}

void desactive_enterTrigger::OnCollisionEnter(const Collision& collision) {
  if (!desactive || !collision.gameObject || collision.gameObject->tag() != "Player") return;
  // Switches off the renderer's whole object, which is this panel itself when Start found the
  // renderer.
  if (auto* m = mesh.get()) m->gameObject().setActive(false);
  if (auto* b = box.get()) b->setEnabled(false);
}

void desactive_enterTrigger::onSerialize(net::StreamWriter& stream) { shownAndPassable::write(stream, mesh.get(), box.get()); }

void desactive_enterTrigger::onDeserialize(net::StreamReader& stream, const net::StreamInfo&) {
  shownAndPassable::read(stream, mesh.get(), box.get());
}

}  // namespace tarrow
