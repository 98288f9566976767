#pragma once
// Triangle meshes of the unit shapes the 3-D view draws, with per-vertex normals: a cube of
// edge 1, a sphere of diameter 1 and a capsule of width 1 standing along +Y, all centred on
// the origin.
#include <cstdint>
#include <vector>

#include "platform/engine/Maths.h"

namespace tarrow::render {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<uint32_t> indices;
};

MeshData cubeMesh();
MeshData sphereMesh(int slices = 24, int stacks = 16);
/// Height (both caps included) over width; at 1 it is a sphere.
MeshData capsuleMesh(float aspect, int slices = 24, int capStacks = 8);

}  // namespace tarrow::render
