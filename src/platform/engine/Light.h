#pragma once
// A light of the scene: the desktop renderer lights the 3-D scene with it, and the game's
// quality settings turn its intensity and shadows up or down.
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::None;
  Vec3 color{1.0f};
  /// Which way it shines: the object's forward direction (a directional light, like the sun).
  Vec3 direction() const;
};

}  // namespace tarrow
