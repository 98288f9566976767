/*
 * Streams an object's pose and body velocities as differences from what was last sent. The owner's
 * onSerialize writes a flag byte followed by the flagged parts; onDeserialize reads them in the
 * same order and stores targets, which Update approaches frame by frame. The m_Network fields
 * serve both sides, as last sent values on the owner and as pose targets elsewhere.
 */
#include "match/MoveNetwork.h"

#include "match/NetworkCompression.h"
#include "match/StreamMeasure.h"
#include "platform/engine/App.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

namespace {
float squared(const Vec3& v) { return glm::dot(v, v); }

/// True when `now` differs from `last` by the change threshold or more; `last` then takes it.
bool tookChange(const Vec3& now, Vec3& last) {
  // The threshold is a squared length, so 1e-10 means a change of 0.00001. Smaller changes leave
  // `last` alone and add up until they are sent.
  if (squared(now - last) < MoveNetwork::kChangeThreshold) return false;
  last = now;
  return true;
}
}  // namespace

void MoveNetwork::Awake() {
  if (!m_Rigidbody) m_Rigidbody = getComponent<Rigidbody>();
  if (!pv) pv = getComponent<net::NetworkView>();
  // Starting from the object's own pose keeps Update from pulling it to the origin before an
  // update has arrived.
  m_NetworkPosition = transform().position();
  m_NetworkRotation = transform().rotation();
  // The view lives on the same object and outlives nothing here: a raw pointer is safe.
  if (auto* view = pv.get()) view->onCall("SetActiveRPC", net::CallSender::Owner, this, &MoveNetwork::SetActiveRPC);
}

// An object shown again may be far from its old place, so it snaps there and does not glide.
void MoveNetwork::OnEnable() { m_InitialSync = true; }

// Without a view the object counts as someone else's.
bool MoveNetwork::mine() const { return pv && pv->isMine(); }

void MoveNetwork::SetActiveRPC(bool active) { gameObject().setActive(active); }

// ---- the owner writes -----------------------------------------------------------------

void MoveNetwork::onSerialize(net::StreamWriter& stream) {
  Rigidbody* body = m_Rigidbody.get();
  const Vec3 position = transform().position();
  const Quat rotation = transform().rotation();
  uint8_t flags = 0;
  if (m_SynchronizePosition) {
    // The last sent position moves only once the displacement against it is written.
    if (squared(position - m_NetworkPosition) >= kChangeThreshold) flags |= Position;
    if (body && tookChange(body->velocity(), m_NetworkRigidbodyVelocity)) flags |= RigidbodyVelocity;
  }
  // The dot product is the cosine of half the angle between the two, so this limit lets turns
  // below about 0.16 degrees wait until they add up.
  if (m_SynchronizeRotation) {
    // A negated quaternion is the same orientation but counts as changed (dot −1).
    if (maths::dot(m_NetworkRotation, rotation) <= kSameRotationDot) {
      flags |= Rotation;
      m_NetworkRotation = rotation;
    }
    if (body && tookChange(body->angularVelocity(), m_NetworkRigidbodyAngularVelocity)) flags |= RigidbodyAngularVelocity;
  }
  if (m_SynchronizeScale && tookChange(transform().localScale(), m_NetworkScale)) flags |= Scale;
  if (flags == 0) return;  // nothing written: the interval sends nothing for this object

  Log* log = &app().log();
  // The flags go first because the reader needs them to know what follows. A move with a turn
  // gives 1 + 4 = 5, then position, displacement and Euler angles.
  stream.write(flags);
  if (m_SynchronizePosition && (flags & Position)) {
    NetworkCompression::SendCompressedVector3(stream, position, log);
    NetworkCompression::SendCompressedVector3(stream, position - m_NetworkPosition, log);
    m_NetworkPosition = position;
  }
  if (m_SynchronizePosition && (flags & RigidbodyVelocity) && body)
    NetworkCompression::SendCompressedVector3(stream, m_NetworkRigidbodyVelocity, log);
  if (m_SynchronizeRotation && (flags & Rotation))
    NetworkCompression::SendCompressedVector3(stream, transform().eulerAngles(), log);
  if (m_SynchronizeRotation && (flags & RigidbodyAngularVelocity) && body)
    NetworkCompression::SendCompressedVector3(stream, m_NetworkRigidbodyAngularVelocity, log);
  if ((flags & Scale) && m_SynchronizeScale) NetworkCompression::SendCompressedVector3(stream, m_NetworkScale, log);
}

// ---- the others read and follow -------------------------------------------------------

void MoveNetwork::onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) {
  // The reads must mirror onSerialize in order and conditions. Both sides need the same
  // synchronize switches and a body on both or neither, because a flagged value skipped here would
  // be read as the next one.
  Rigidbody* body = m_Rigidbody.get();
  uint8_t flags = 0;
  if (!stream.read(flags)) return;
  if (m_SynchronizePosition && (flags & Position)) {
    Vec3 position(0.0f), displacement(0.0f);
    // A short read ends the update, and parts already taken stay applied.
    if (!NetworkCompression::ReceiveCompressedVector3(stream, position)) return;
    m_NetworkPosition = position;
    if (!NetworkCompression::ReceiveCompressedVector3(stream, displacement)) return;
    if (!m_InitialSync) {
      // Extrapolated by the update's age, as the owner's last step is still under way.
      m_NetworkPosition += displacement * streammeasure::lag(app().shared<net::RoomClient>().serverTime(), info.sentServerTime);
    }
    // Measured once per update, so the steps in Update keep an even size and do not shrink as the
    // target nears.
    m_Distance = glm::distance(transform().position(), m_NetworkPosition);
  }
  if (m_SynchronizePosition && (flags & RigidbodyVelocity) && body) {
    Vec3 velocity(0.0f);
    if (!NetworkCompression::ReceiveCompressedVector3(stream, velocity)) return;
    body->setVelocity(velocity);
  }
  if (m_SynchronizeRotation && (flags & Rotation)) {
    Vec3 euler(0.0f);
    if (!NetworkCompression::ReceiveCompressedVector3(stream, euler)) return;
    m_NetworkRotation = streammeasure::rotationFromEuler(euler);
    m_Angle = streammeasure::angleBetween(transform().rotation(), m_NetworkRotation);
  }
  if (m_SynchronizeRotation && (flags & RigidbodyAngularVelocity) && body) {
    Vec3 spin(0.0f);
    if (!NetworkCompression::ReceiveCompressedVector3(stream, spin)) return;
    body->setAngularVelocity(spin);
  }
  if ((flags & Scale) && m_SynchronizeScale) {
    Vec3 scale(1.0f);
    if (!NetworkCompression::ReceiveCompressedVector3(stream, scale)) return;
    transform().setLocalScale(scale);
  }
}

void MoveNetwork::Update() {
  Rigidbody* body = m_Rigidbody.get();
  if (!body || mine()) return;  // without a body the received values are only stored
  if (m_InitialSync) {
    // The first step takes the whole pose at once, because m_Distance and m_Angle do not describe
    // a path worth smoothing yet.
    if (m_SynchronizePosition) body->setPosition(m_NetworkPosition);
    if (m_SynchronizeRotation) body->setRotation(m_NetworkRotation);
    m_InitialSync = false;
    return;
  }
  if (m_SynchronizePosition) {
    Vec3 current = transform().position();
    Vec3 gap = m_NetworkPosition - current;
    float left = glm::length(gap);
    // Each call covers a tenth of the distance measured on receipt: for 2 units the step is 0.2,
    // and about ten calls close the gap.
    float step = m_Distance * kStreamInterval;
    // The last step lands exactly on the target, and the zero check avoids dividing by a gap of no
    // length.
    body->setPosition(left <= step || left == 0.0f ? m_NetworkPosition : current + gap * (step / left));
  }
  if (m_SynchronizeRotation) {
    Quat current = transform().rotation();
    float remaining = maths::angle(current, m_NetworkRotation);
    // Dividing by what remains keeps the turn even: for 90 degrees the first fraction is 9/90, the
    // next 9/81, each a turn of 9 degrees. The cap at 1 prevents overshooting, and an angle of
    // zero is skipped because it would divide by zero.
    if (remaining > 0.0f)
      body->setRotation(maths::slerp(current, m_NetworkRotation, std::min(m_Angle * kStreamInterval / remaining, 1.0f)));
  }
}

}  // namespace tarrow
