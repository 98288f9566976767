#pragma once
// A simple position-and-rotation mirror for objects whose behaviour runs on the master
// client: the master keeps the listed behaviours (and, if asked, the body's physics) on, the
// owner streams the pose, and every other client holds the body kinematic and glides after it.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"

namespace tarrow {

class Rigidbody;
namespace net {
class NetworkView;
}

class NetworkLocomotion : public Component, public net::NetworkObserver {
 public:
  Ref<net::NetworkView> pv;
  Ref<Rigidbody> rb;                   ///< the object's body, taken at start (may be absent)
  Vec3 m_NetworkPosition{0.0f};
  Quat m_NetworkRotation = maths::identity();
  float m_Distance = 0.0f, m_Angle = 0.0f;  ///< units and degrees to the target when received
  float lag = 0.0f;                    ///< seconds from writing to reading the last update
  std::vector<Ref<Component>> scripts; ///< behaviours that run on the master client only
  bool position = true;                ///< the stream carries the position
  bool rotation = true;                ///< the stream carries the rotation
  bool mastClientStart = false;        ///< the master leaves the scripts and body as they are
  bool iSkinmatic = false;             ///< the master runs the body's physics (non-kinematic)

  /// How course files list `scripts`: at start every component of these objects joins it,
  /// except the mirror's own parts (networked view, this mirror, body, colliders, renderer), so
  /// a traveller can name itself. A course leaves those behaviours off ("enabled": false) so
  /// that only the master runs them.
  std::vector<Ref<GameObject>> scriptHolders;

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace tarrow
