#pragma once
// A glass panel of the glass bridge. The fake one (`desactive`) shatters under the first
// player that steps on it and drops whoever stands there; a real one never reacts. Every
// device breaks its own copy from its own copies of the players; the owner streams whether
// the panel is shown and passable.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"

namespace tarrow {

class AudioSource;
class BoxCollider;
class Renderer;

class desactive_enterTrigger : public Component, public net::NetworkObserver {
 public:
  static constexpr float kShardScale = 3.0f;

  Ref<Renderer> mesh;
  Ref<BoxCollider> box;          ///< the solid box players stand on
  bool desactive = false;        ///< the fake panel, the one that breaks
  Ref<AudioSource> audio;
  std::string sound_glassImpact = "glass_impact";
  std::string shatterEffect = "GlassShatterEffect";  ///< prefab of the shattered glass

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;

 protected:
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace tarrow
