#pragma once
// A breakable block: a dashing player inside its volume breaks it on every device (the
// "Impact" call); it is then removed, or hidden and made passable. The block's owner streams
// whether it is shown and passable, so a late device sees the same blocks.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"

namespace tarrow {

class BoxCollider;
class Renderer;
namespace net {
class NetworkView;
}

class destroyCollider : public Component, public net::NetworkObserver {
 public:
  static constexpr double kBreakDelay = 0.05;    ///< Impact → the block goes
  static constexpr double kEffectSeconds = 1.0;  ///< lifetime of the two impact effects

  Ref<net::NetworkView> pv;
  std::string particle = "BlockBreakEffect";  ///< effect prefabs spawned on impact
  std::string particle2 = "BlockDustEffect";
  bool destroy = false;            ///< remove the block; otherwise hide it and let players through
  Ref<Renderer> mesh;
  Ref<BoxCollider> CurrentBox;     ///< the solid box (may be absent)

  void Impact();
  void desactive();

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnTriggerStay(Collider& other) override;
};

}  // namespace tarrow
