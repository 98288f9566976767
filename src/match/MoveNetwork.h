#pragma once
// Mirrors an object's transform and physics body from the client that owns its networked
// object to every other client, sending only what changed since the last update (nothing at
// all for an object at rest). Other clients snap to the first pose they receive and then
// close the gap to each new one over about one stream interval.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"

namespace tarrow {

class Rigidbody;
namespace net {
class NetworkView;
}

class MoveNetwork : public Component, public net::NetworkObserver {
 public:
  /// Which parts an update carries: the first value of every update that is written.
  enum TransformDirtyFlags : uint8_t {
    Position = 1,
    RigidbodyVelocity = 2,
    Rotation = 4,
    RigidbodyAngularVelocity = 8,
    Scale = 16,
  };
  static constexpr float kChangeThreshold = 1e-10f;  ///< squared length that counts as a change
  static constexpr float kSameRotationDot = 0.999999f;
  static constexpr float kStreamInterval = 0.1f;     ///< seconds between two stream writes

  bool m_SynchronizePosition = true;
  bool m_SynchronizeRotation = true;
  bool m_SynchronizeScale = false;

  Ref<Rigidbody> m_Rigidbody;   ///< the object's physics body, cached at creation (may be absent)
  Ref<net::NetworkView> pv;     ///< the object's networked view, cached at creation

  /// Owner: the position of the last update that carried one. Others: the target position.
  Vec3 m_NetworkPosition{0.0f};
  Vec3 m_NetworkRigidbodyVelocity{0.0f}, m_NetworkRigidbodyAngularVelocity{0.0f};
  Vec3 m_NetworkScale{1.0f};
  Quat m_NetworkRotation = maths::identity();
  float m_Distance = 0.0f;  ///< units to the target when it was received
  float m_Angle = 0.0f;     ///< degrees to the target rotation when it was received
  bool m_InitialSync = true;  ///< the next smoothing step snaps

  bool SynchronizePosition() const { return m_SynchronizePosition; }
  void SynchronizePosition(bool on) { m_SynchronizePosition = on; }
  bool SynchronizeRotation() const { return m_SynchronizeRotation; }
  void SynchronizeRotation(bool on) { m_SynchronizeRotation = on; }
  bool SynchronizeScale() const { return m_SynchronizeScale; }
  void SynchronizeScale(bool on) { m_SynchronizeScale = on; }

  /// Remote-call handler: shows or hides the object (any client may send it).
  void SetActiveRPC(bool active);

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  bool mine() const;
};

}  // namespace tarrow
