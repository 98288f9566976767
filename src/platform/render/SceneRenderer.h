#pragma once
// Draws the draw items of a SceneView with OpenGL: a sky gradient behind everything, solid
// things lit by the sun with their patterns, glow and gloss, soft contact shadows on the
// ground, then see-through things from far to near, all fading into the horizon with
// distance. Needs a current GL 3.3 context for its whole life.
#include <map>
#include <memory>
#include <vector>

#include "platform/render/SceneView.h"

namespace tarrow::render {

struct MeshData;

/// Everything about a frame that is not a draw item.
struct FrameLook {
  Mat4 viewProjection{1.0f};
  Vec3 eye{0.0f};
  Sun sun;
  SkyLook sky;
  float seconds = 0;  ///< game time: glowing things pulse by it
};

class SceneRenderer {
 public:
  /// The horizon of the default sky: what the frame shows where nothing is drawn at eye height.
  static constexpr Color kClearColor{0.78f, 0.88f, 0.97f, 1.0f};

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  struct Counts {
    int shapes = 0;   ///< draw items drawn
    int culled = 0;   ///< draw items left out: wholly outside the view
    int shadows = 0;  ///< contact shadows drawn
    int particles = 0;  ///< particles drawn (one call per effect)
    int calls = 0;    ///< every draw call, the sky's included
  };
  /// Clears the frame, draws the sky, the items and the shadows.
  Counts draw(const std::vector<DrawItem>& items, const std::vector<ContactShadow>& shadows,
             const std::vector<ParticleBatch>& particles, const FrameLook& look, int framebufferWidth,
             int framebufferHeight);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  struct Uniforms {
    int viewProjection = -1, model = -1, normalMatrix = -1, size = -1, color = -1, patternColor = -1, pattern = -1,
        patternSize = -1, emission = -1, shininess = -1, light = -1, lightColor = -1, eye = -1, zenith = -1,
        horizon = -1, below = -1, fog = -1, seconds = -1, softDisc = -1;
  };
  Mesh upload(const MeshData& data);
  const Mesh& capsule(float aspect);
  const Mesh& meshOf(const DrawItem& item);
  void drawItem(const DrawItem& item);
  void drawSky(const FrameLook& look);
  int drawParticles(const std::vector<ParticleBatch>& batches, const FrameLook& look, Counts& counts);
  /// A mesh with the particle instance buffer bound as per-instance attributes.
  Mesh instanced(const MeshData& data);

  unsigned program_ = 0, skyProgram_ = 0, emptyVao_ = 0;
  Uniforms u_;
  int uSkyInverse_ = -1, uSkyEye_ = -1, uSkyZenith_ = -1, uSkyHorizon_ = -1, uSkyBelow_ = -1, uSkyLight_ = -1;
  Mesh cube_, sphere_, smallSphere_;
  unsigned particleProgram_ = 0, instanceBuffer_ = 0;
  int uParticleViewProjection_ = -1, uParticleLight_ = -1, uParticleEye_ = -1, uParticleHorizon_ = -1,
      uParticleFog_ = -1, uParticleGlow_ = -1;
  Mesh particleCube_, particleSphere_;
  std::map<int, Mesh> capsules_;  // by aspect in twentieths
};

}  // namespace tarrow::render
