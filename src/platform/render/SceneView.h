#pragma once
// What the 3-D view shows, worked out from the objects alone (no GL): one draw item per
// active object that has an enabled Renderer, shaped by its mesh name ("Cube", "Sphere",
// "Capsule", "Character": a standing character) or else by the collider it carries, in its material colour; the camera pose:
// the scene's current Camera, else the active follow camera, else an object tagged
// "MainCamera", else a view of the whole scene from above and behind; and the sun.
#include <optional>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/Color.h"

namespace tarrow {
class App;
class GameObject;
class World;
}  // namespace tarrow

namespace tarrow::render {

using Mat4 = glm::mat4;

enum class Shape { Box, Sphere, Capsule };

/// How a surface looks: the material's drawing part.
struct Surface {
  Color color;
  Pattern pattern = Pattern::Solid;
  Color patternColor;
  float patternSize = 1.0f;  ///< world units per tile
  float emission = 0.0f;
  float shininess = 0.0f;

  static Surface of(const Material& m) {
    return {m.color, m.pattern, m.patternColor, m.patternSize, m.emission, m.shininess};
  }
};

struct DrawItem {
  Shape shape = Shape::Box;
  Mat4 model{1.0f};        ///< unit shape (cube of edge 1, sphere of diameter 1, capsule 1 wide) to world
  float capsuleAspect = 2;  ///< capsule height over its width (the mesh is built per aspect)
  Vec3 size{1.0f};          ///< the unit shape's scale: world units along its own axes (patterns tile by it)
  Color color;
  Surface surface;          ///< colour (the same as `color`), pattern, glow and gloss
  const GameObject* object = nullptr;

  bool seeThrough() const { return color.a < 0.99f; }
  /// Something shows: its colour, or a pattern painted on a clear surface.
  bool visible() const {
    return color.a > 0.0f || (surface.pattern != Pattern::Solid && surface.patternColor.a > 0.0f);
  }
};

/// The sky and air of a frame (see Sky): a gradient and the distance fog.
struct SkyLook {
  Color zenith, horizon, below;
  float fogStart = 35.0f, fogEnd = 220.0f;  ///< world units from the eye
};

struct CameraPose {
  Vec3 position{0.0f, 5.0f, -10.0f};
  Quat rotation = maths::identity();
  float fieldOfViewDegrees = 60.0f;  ///< vertical
  float nearPlane = 0.1f;            ///< world units
  float farPlane = 1000.0f;
  std::optional<Color> background;   ///< the scene camera's; the renderer's sky when empty
};

struct Sun {
  Vec3 direction;      ///< where its light travels
  Vec3 color{1.0f};    ///< times its intensity
};

/// The sun: the first Light that is on (its direction, colour and intensity), else the
/// forward axis of the active object named "Directional Light" (as the course files place
/// it), else white light from above and behind.
constexpr const char* kSunObjectName = "Directional Light";
Sun findSun(const App& app);

/// The particles of one effect, drawn together.
struct ParticleBatch {
  struct Instance {
    Vec3 position{0.0f};
    float size = 0.2f;  ///< units across
    Color color;
    float spin = 0.0f;  ///< degrees
  };
  Shape shape = Shape::Sphere;  ///< spheres (puffs, bubbles) or boxes (confetti, shards)
  float glow = 0.0f;
  std::vector<Instance> instances;
};

/// Every living particle of the active effects, one batch per effect, each particle at its
/// size and opacity for its age.
std::vector<ParticleBatch> collectParticles(const World& world);

/// A soft dark spot on the ground under something that moves.
struct ContactShadow {
  Vec3 point{0.0f};     ///< where the ray down met the course
  float radius = 0.5f;  ///< world units
  float strength = 0.4f;  ///< its darkness (0 … 1)
};

/// Shadows under every character and every moving thing (an object with a Rigidbody), one per
/// body: a ray straight down onto the course finds the ground; the higher it is above the
/// ground, the wider and fainter the shadow.
std::vector<ContactShadow> contactShadows(App& app, const std::vector<DrawItem>& items);

/// The scene's Sky, else a plain sky of the camera's background colour when it gives one,
/// else the default Sky.
SkyLook findSky(const App& app, const std::optional<Color>& cameraBackground);

class CharacterPoser;

/// With a poser, characters are posed as they move at game time `seconds`; without one they
/// stand at rest.
std::vector<DrawItem> collectDrawItems(const World& world, CharacterPoser* poser = nullptr, double seconds = 0);
CameraPose findCamera(const App& app, const std::vector<DrawItem>& items);

/// World → clip space for a camera and an aspect ratio (width over height). The world is
/// left-handed (+X right, +Y up, +Z forward), as the engine's transforms are.
Mat4 viewProjection(const CameraPose& camera, float aspect);
/// Window pixel position (origin top-left) of a world point, or nothing when it is behind
/// the camera.
std::optional<Vec2> projectToWindow(const Mat4& viewProjection, const Vec3& world, const Vec2& windowSize);

}  // namespace tarrow::render
