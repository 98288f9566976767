#include "platform/render/Meshes.h"

#include <algorithm>
#include <cmath>

namespace tarrow::render {

MeshData cubeMesh() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(n, u);
    auto base = static_cast<uint32_t>(m.positions.size());
    for (int i = 0; i < 4; ++i) {
      float su = (i == 1 || i == 2) ? 0.5f : -0.5f;
      float sv = (i >= 2) ? 0.5f : -0.5f;
      m.positions.push_back(n * 0.5f + u * su + v * sv);
      m.normals.push_back(n);
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
  }
  return m;
}

namespace {

// A sphere of radius 0.5 split at the equator, the halves pushed apart by `stretch`.
MeshData stretchedSphere(float stretch, int slices, int stacks) {
  MeshData m;
  stacks += stacks % 2;  // an even count puts a ring on the equator
  for (int st = 0; st <= stacks; ++st) {
    float phi = maths::kPi * static_cast<float>(st) / static_cast<float>(stacks);  // 0 at the top
    float y = 0.5f * std::cos(phi), r = 0.5f * std::sin(phi);
    // The equator ring is emitted twice, once for each half, so the side is a straight tube.
    int copies = (st == stacks / 2 && stretch > 0.0f) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      float shift = (st < stacks / 2 || (st == stacks / 2 && copy == 0)) ? stretch * 0.5f : -stretch * 0.5f;
      for (int sl = 0; sl <= slices; ++sl) {
        float theta = 2.0f * maths::kPi * static_cast<float>(sl) / static_cast<float>(slices);
        Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
        m.positions.push_back(Vec3(r * std::cos(theta), y + shift, r * std::sin(theta)));
        m.normals.push_back(n);
      }
    }
  }
  auto ring = static_cast<uint32_t>(slices + 1);
  auto rings = static_cast<uint32_t>(m.positions.size() / ring);
  for (uint32_t a = 0; a + 1 < rings; ++a)
    for (uint32_t sl = 0; sl < static_cast<uint32_t>(slices); ++sl) {
      uint32_t i0 = a * ring + sl, i1 = i0 + 1, i2 = i0 + ring, i3 = i2 + 1;
      for (uint32_t k : {i0, i2, i1, i1, i2, i3}) m.indices.push_back(k);
    }
  return m;
}

}  // namespace

MeshData sphereMesh(int slices, int stacks) { return stretchedSphere(0.0f, slices, stacks); }

MeshData capsuleMesh(float aspect, int slices, int capStacks) {
  return stretchedSphere(std::max(0.0f, aspect - 1.0f), slices, capStacks * 2);
}

}  // namespace tarrow::render
