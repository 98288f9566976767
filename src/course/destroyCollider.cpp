/*
 * Breaks a block in two stages: the owner's dash check sends "Impact" to all devices, and each one
 * spawns the effects at once and removes or hides its block after a short delay. The renderer's
 * enabled flag doubles as the "still whole" state that the dash check reads and the stream
 * carries. OnEnable restores that state, so a hidden block can be used again.
 */
#include "course/destroyCollider.h"

#include "match/Player_NetConfig.h"
#include "course/ShownAndPassable.h"
#include "platform/engine/App.h"
#include "platform/engine/Renderer.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"

namespace tarrow {

void destroyCollider::Awake() {
  if (!pv) pv = getComponent<net::NetworkView>();
  if (!mesh) mesh = getComponent<Renderer>();
  // The handler accepts the owner as sender, which matches the isMine() test before the call.
  if (auto* view = pv.get()) view->onCall("Impact", net::CallSender::Owner, this, &destroyCollider::Impact);
}

void destroyCollider::OnEnable() {
  if (auto* m = mesh.get()) m->setEnabled(true);
  if (auto* box = CurrentBox.get()) box->setTrigger(false);
}

void destroyCollider::OnTriggerStay(Collider& other) {
  if (other.gameObject().tag() != "Player") return;
  auto* player = other.gameObject().getComponent<Player_NetConfig>();
  Renderer* m = mesh.get();
  // A hidden block stops here; without the renderer test its volume would keep sending Impact.
  if (!player || !player->net.Dash || !m || !m->enabled()) return;
  // The block's owner (the master) judges the dash it sees and breaks it for everyone.
  if (auto* view = pv.get(); view && view->isMine()) view->call("Impact", net::CallTarget::All);
}

void destroyCollider::Impact() {
  invoke("desactive", kBreakDelay, [this] { desactive(); });
  for (const std::string* effect : {&particle, &particle2}) {
    if (effect->empty()) continue;
    if (GameObject* fx = app().instantiate(*effect, transform().position(), maths::identity()))
      app().destroy(fx, kEffectSeconds);
  }
}

void destroyCollider::desactive() {
  if (destroy) {
    app().destroy(&gameObject());
    return;
  }
  if (auto* m = mesh.get()) m->setEnabled(false);
  // The box becomes a trigger instead of being switched off, and the stream's reader sets the same
  // flag.
  if (auto* box = CurrentBox.get()) box->setTrigger(true);
}

void destroyCollider::onSerialize(net::StreamWriter& stream) { shownAndPassable::write(stream, mesh.get(), CurrentBox.get()); }

void destroyCollider::onDeserialize(net::StreamReader& stream, const net::StreamInfo&) {
  shownAndPassable::read(stream, mesh.get(), CurrentBox.get());
}

}  // namespace tarrow
