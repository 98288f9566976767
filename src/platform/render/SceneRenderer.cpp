/*
 * Draws flat-coloured shapes with one shader program and a few shared unit meshes. The constructor
 * builds the program, the cube and the sphere; capsules are built when first needed and cached,
 * because stretching one mesh would distort its round caps. draw() sets the state and uniforms
 * shared by the frame, then gives each visible item its own matrix and colour.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlHeaders.h"
#include "platform/render/Meshes.h"

namespace tarrow::render {

namespace {

// Locations 0 and 1 are the ones upload() fills. The inverse transpose keeps normals perpendicular
// to their faces when an object is scaled unevenly, as boxes often are.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
  vNormal = mat3(transpose(inverse(uModel))) * aNormal;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// uLight points the way the light travels and must have unit length, as it is not normalised here.
// The ambient part runs from 0.30 facing down to 0.45 facing up. Under a white sun straight
// overhead a side face gets 0.375 of its colour, and a top face 0.45 + 0.60 = 1.05.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLight;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  // Two-sided: a mirrored object (negative scale) is lit the same.
  float direct = abs(dot(n, -uLight));
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = uColor.rgb * (vec3(0.30 + 0.15 * sky) + 0.60 * direct * uLightColor);
  fragColor = vec4(lit, uColor.a);
}
)";

// Returns the shader even when compiling fails; the failure shows only in the message on stderr.
unsigned compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "scene shader: %s\n", log);  // a programmer error: the sources are fixed
  }
  return shader;
}

}  // namespace

SceneRenderer::SceneRenderer() {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // An attached shader is only marked for deletion here and goes when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  // Locations exist only once the program is linked.
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLight_ = glGetUniformLocation(program_, "uLight");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  cube_ = upload(cubeMesh());
  sphere_ = upload(sphereMesh());
}

SceneRenderer::~SceneRenderer() {
  auto release = [](Mesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  };
  release(cube_);
  release(sphere_);
  for (auto& [aspect, mesh] : capsules_) release(mesh);
  glDeleteProgram(program_);
}

// Expects one normal for each position. Each vertex is six floats, position then normal, so the
// stride is 24 bytes and the normal starts at byte 12.
SceneRenderer::Mesh SceneRenderer::upload(const MeshData& data) {
  Mesh mesh;
  std::vector<float> interleaved;
  interleaved.reserve(data.positions.size() * 6);
  for (size_t i = 0; i < data.positions.size(); ++i) {
    const Vec3& p = data.positions[i];
    const Vec3& n = data.normals[i];
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glGenVertexArrays(1, &mesh.vao);
  // Bound before the rest, because the vertex array records the attribute layout and the index
  // buffer. draw() then needs to bind only this.
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  mesh.indexCount = static_cast<int>(data.indices.size());
  return mesh;
}

const SceneRenderer::Mesh& SceneRenderer::capsule(float aspect) {
  // Nearby aspects share a mesh: 1.83 × 20 = 36.6 rounds to key 37, drawn as 1.85. The clamp
  // limits keys to 20 to 400, which bounds the cache however many sizes a scene has.
  int key = static_cast<int>(std::lround(std::clamp(aspect, 1.0f, 20.0f) * 20.0f));
  auto it = capsules_.find(key);
  // Adding to a std::map leaves references to its other meshes valid.
  if (it == capsules_.end()) it = capsules_.emplace(key, upload(capsuleMesh(static_cast<float>(key) / 20.0f))).first;
  return it->second;
}

int SceneRenderer::draw(const std::vector<DrawItem>& items, const Mat4& viewProjection, const Sun& sun,
                        const Color& background, int framebufferWidth, int framebufferHeight) {
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // A negative scale reverses the winding, so culling would drop the faces of mirrored objects
  // that should be seen.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  // Uniforms go to the program in use, so this follows glUseProgram().
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3f(uLight_, sun.direction.x, sun.direction.y, sun.direction.z);
  glUniform3f(uLightColor_, sun.color.x, sun.color.y, sun.color.z);
  int calls = 0;
  for (const DrawItem& item : items) {
    // An invisible item would still write depth and hide what is drawn later behind it. It does
    // not count as a call.
    if (item.color.a <= 0.0f) continue;
    const Mesh& mesh = item.shape == Shape::Box ? cube_ : item.shape == Shape::Sphere ? sphere_ : capsule(item.capsuleAspect);
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniform4f(uColor_, item.color.r, item.color.g, item.color.b, item.color.a);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++calls;
  }
  // Leaves no vertex array or program bound and the depth test off for whatever draws next;
  // blending stays on.
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  return calls;
}

}  // namespace tarrow::render
