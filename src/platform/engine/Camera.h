#pragma once
// A camera of the scene. The desktop window draws from the current camera: among the
// enabled cameras on active objects, the one with the highest depth, and of equal depths the
// one created last (so showing a player's own camera takes over from the scene's waiting
// camera, and hiding it hands the view back).
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

class App;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float depth = 0.0f;
  Vec3 background{0.19f, 0.30f, 0.47f};

  /// The camera the window draws from, or nullptr when none is on. The window builds its
  /// matrices from the camera's pose and these settings (render/SceneView).
  static Camera* current(const App& app);
};

}  // namespace tarrow
