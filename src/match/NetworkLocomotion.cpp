/*
 * Keeps one object's pose in step across clients. The sending side writes position and Euler
 * angles, and the receiving side stores them as a target with the distance and angle left to it.
 * Update then closes part of that gap each frame, except on the owner, whose pose is the source.
 */
#include "match/NetworkLocomotion.h"

#include "match/NetworkCompression.h"
#include "match/StreamMeasure.h"
#include "platform/engine/App.h"
#include "platform/engine/Renderer.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

void NetworkLocomotion::Awake() {
  if (!pv) pv = getComponent<net::NetworkView>();
  // The target starts as the object's own pose, and a half whose stream flag is off keeps this
  // starting value as its target.
  m_NetworkPosition = transform().position();
  m_NetworkRotation = transform().rotation();
}

void NetworkLocomotion::Start() {
  if (!rb) rb = getComponent<Rigidbody>();
  for (auto& holder : scriptHolders)
    if (GameObject* o = holder.get())
      for (auto& c : o->components()) {
        Component* part = c.get();
        bool machinery = dynamic_cast<net::NetworkView*>(part) || dynamic_cast<NetworkLocomotion*>(part) ||
                         dynamic_cast<Rigidbody*>(part) || dynamic_cast<Collider*>(part) || dynamic_cast<Renderer*>(part);
        if (!machinery) scripts.emplace_back(part);
      }
}

void NetworkLocomotion::Update() {
  net::RoomClient& client = app().shared<net::RoomClient>();
  Rigidbody* body = rb.get();
  // Repeated every frame, so a behaviour something else switched off comes back on.
  if (client.isMasterClient() && !mastClientStart) {
    if (body && iSkinmatic) body->setKinematic(false);
    for (auto& script : scripts)
      if (Component* c = script.get()) c->setEnabled(true);
  }
  if (pv && pv->isMine()) return;
  if (body) body->setKinematic(true);
  float dt = static_cast<float>(app().deltaTime());
  // The fraction is the gap measured at receipt times the frame time, so a larger gap closes
  // faster. With m_Distance 5 and a 0.02 s frame the step is 0.1 of the remaining way; an angle of
  // 90 degrees gives 1.8, clamped to 1, and turns at once.
  Vec3 to = maths::slerpVector(transform().position(), m_NetworkPosition, maths::clamp01(m_Distance * dt));
  Quat turn = maths::slerp(transform().rotation(), m_NetworkRotation, maths::clamp01(m_Angle * dt));
  if (body) {
    body->setPosition(to);
    body->setRotation(turn);
  } else {
    transform().setPosition(to);
    transform().setRotation(turn);
  }
}

void NetworkLocomotion::onSerialize(net::StreamWriter& stream) {
  if (position) NetworkCompression::SendCompressedVector3(stream, transform().position(), &app().log());
  if (rotation) NetworkCompression::SendCompressedVector3(stream, transform().eulerAngles(), &app().log());
}

void NetworkLocomotion::onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) {
  // Nothing in the stream marks which halves are present, so `position` and `rotation` must be set
  // alike on both ends.
  if (position && !NetworkCompression::ReceiveCompressedVector3(stream, m_NetworkPosition)) return;
  if (rotation) {
    Vec3 euler(0.0f);
    if (!NetworkCompression::ReceiveCompressedVector3(stream, euler)) return;
    m_NetworkRotation = streammeasure::rotationFromEuler(euler);
  }
  // Measured only after the new target is stored, because Update scales its steps by these values
  // until the next update.
  m_Distance = glm::length(transform().position() - m_NetworkPosition);
  m_Angle = streammeasure::angleBetween(transform().rotation(), m_NetworkRotation);
  lag = streammeasure::lag(app().shared<net::RoomClient>().serverTime(), info.sentServerTime);
}

}  // namespace tarrow
