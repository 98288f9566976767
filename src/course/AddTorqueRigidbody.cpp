/*
 * Awake fills references left unset from the same object; each physics step then caps the spin
 * before adding torque, and does nothing while either reference is missing.
 */
#include "course/AddTorqueRigidbody.h"

#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

void AddTorqueRigidbody::Awake() {
  if (!rigidbody) rigidbody = getComponent<Rigidbody>();
  if (!pv) pv = getComponent<net::NetworkView>();
}

void AddTorqueRigidbody::FixedUpdate() {
  Rigidbody* body = rigidbody.get();
  net::NetworkView* view = pv.get();
  if (!body || !view || !view->isMine()) return;
  body->setMaxAngularVelocity(maxAngularVelocity);
  body->addRelativeTorque(torque);
}

}  // namespace tarrow
