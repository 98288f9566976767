/*
 * Turns contacts with a pad into HitPlayer calls on a player's controller. Solid contacts go
 * through receive(), while trigger volumes choose between the player who entered and the one
 * carrying the pad. Both paths store their direction in hitDir first, because the push is computed
 * from it.
 */
#include "course/Bounce.h"

#include "match/Player_NetConfig.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace tarrow {

namespace {
Player_NetConfig* controllerOf(GameObject& o) { return o.getComponent<Player_NetConfig>(); }
}  // namespace

void Bounce::receive(GameObject& other) {
  // The sign opposes hitDir: force 10 with normal (0, 0, 1) pushes by (0, 0, -10).
  if (auto* p = controllerOf(other)) p->HitPlayer(-force * hitDir, stunTime);
}

void Bounce::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || collision.gameObject->tag() != "Player" || collision.contacts.empty()) return;
  hitDir = collision.contacts.front().normal;
  app().log().info("coliidiu");
  receive(*collision.gameObject);
}

void Bounce::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  // A "BlockDash" volume carries its pad for the values only: the player's own rule pushes.
  bool valuesOnly = gameObject().tag() == "BlockDash";
  if (o.tag() == "Player" && &o != &gameObject() && !valuesOnly) {
    hitDir = o.transform().forward();
    if (!player) {
      if (auto* p = controllerOf(o)) p->HitPlayer(force * hitDir, stunTime);
      app().log().info("coliidiu ontriger");
    } else if (auto* carrier = controllerOf(gameObject())) {
      carrier->HitPlayer(-force * hitDir, stunTime);
    }
  }
  // Tested apart from the player branch, so a "BlockDash" volume plays the sound too.
  if (o.tag() == "Hit")
    if (auto* source = getComponent<AudioSource>()) source->playOneShot(hit);
}

}  // namespace tarrow
