#pragma once
// A spinner driven by physics: every step, on the device that owns its networked object
// only, a continuous torque in the body's local axes; the others see it through the stream
// of its networked transform.
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {

class Rigidbody;
namespace net {
class NetworkView;
}

class AddTorqueRigidbody : public Component {
 public:
  Vec3 torque{0.0f};               ///< newton metres, body axes
  float maxAngularVelocity = 200;  ///< radians per second
  Ref<Rigidbody> rigidbody;
  Ref<net::NetworkView> pv;

 protected:
  void Awake() override;
  void FixedUpdate() override;
};

}  // namespace tarrow
