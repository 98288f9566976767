#pragma once
// Draws the draw items of a SceneView with OpenGL: lit, flat-coloured unit shapes under one
// directional light. Needs a current GL 3.3 context for its whole life.
#include <map>
#include <memory>
#include <vector>

#include "platform/render/SceneView.h"

namespace tarrow::render {

struct MeshData;

class SceneRenderer {
 public:
  static constexpr Color kClearColor{0.47f, 0.70f, 0.92f, 1.0f};  ///< the sky, when no Camera gives one

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Clears the frame to the background and draws every item lit by the sun; returns the
  /// draw calls it made.
  int draw(const std::vector<DrawItem>& items, const Mat4& viewProjection, const Sun& sun, const Color& background,
           int framebufferWidth, int framebufferHeight);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  Mesh upload(const MeshData& data);
  const Mesh& capsule(float aspect);

  unsigned program_ = 0;
  int uViewProjection_ = -1, uModel_ = -1, uColor_ = -1, uLight_ = -1, uLightColor_ = -1;
  Mesh cube_, sphere_;
  std::map<int, Mesh> capsules_;  // by aspect in twentieths
};

}  // namespace tarrow::render
