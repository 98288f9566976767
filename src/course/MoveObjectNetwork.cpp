/*
 * Moves a pooled object every frame and turns a "Wall" contact into a timed return. Update reads
 * activeCaida, which the wall contact or a delayed DownObject sets and moveDefaultPosition clears.
 * That last step resets the position locally, then the view's owner makes the network call.
 */
#include "course/MoveObjectNetwork.h"

#include "match/AsteroidsGameManager.h"
#include "platform/engine/App.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"

namespace tarrow {

void MoveObjectNetwork::Awake() { defaultPosition = transform().position(); }

void MoveObjectNetwork::Update() {
  float step = static_cast<float>(app().deltaTime()) * m_Speed;
  transform().translate(Vec3(0.0f, 0.0f, -step));
  if (activeCaida) transform().translate(Vec3(0.0f, -step, 0.0f));
}

void MoveObjectNetwork::OnTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != "Wall") return;
  // With camadas 3, sinking starts 2 s after the wall and the return follows 2 s later, 4 s in
  // all.
  if (camadas != 1) {
    invoke("DownObject", camadas - 1, [this] { DownObject(); });
  } else {
    activeCaida = true;
    invoke("moveDefaultPosition", kSinkSeconds, [this] { moveDefaultPosition(); });
  }
}

void MoveObjectNetwork::DownObject() {
  activeCaida = true;
  invoke("moveDefaultPosition", kSinkSeconds, [this] { moveDefaultPosition(); });
}

void MoveObjectNetwork::moveDefaultPosition() {
  activeCaida = false;
  // The position is reset before the call below, which sends it along.
  transform().setPosition(defaultPosition);
  AsteroidsGameManager* manager = gameMng ? gameMng.get() : AsteroidsGameManager::Instance(app());
  net::NetworkView* view = manager ? manager->pv.get() : nullptr;
  if (!view) {
    app().log().warningf("course object {} has no match manager to return to", id);
    return;
  }
  // Every device parks it; the master's call hands it back to the pool for everyone.
  if (view->isMine())
    view->call(escada ? "LadderEnable" : "SpawnObjEnable", net::CallTarget::All, id, false, transform().position());
}

}  // namespace tarrow
