/*
 * Draws a frame in a fixed order: solid items, the sky in the pixels they leave free, contact
 * shadows, see-through items from far to near, then particles. The constructor links three shader
 * programs and uploads the shared meshes; capsule meshes are made on first use and kept by rounded
 * aspect. draw sets the per-frame uniforms once and drawItem adds those of a single item, so
 * drawItem relies on program_ being in use. From the shadows to the particles depth writes stay
 * off: these things are hidden by solid ones but do not hide each other.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlHeaders.h"
#include "platform/render/Meshes.h"

namespace tarrow::render {

namespace {

// Positions reach the fragment shader in three forms: in the world for light and fog, scaled by
// uSize so that pattern tiles keep their size on a stretched shape, and unscaled for the soft
// disc, whose fade runs from the centre to the mesh's edge at 0.5.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uSize;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec3 vUnit;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vLocal = aPosition * uSize;
  vLocalNormal = aNormal;
  vUnit = aPosition;
  gl_Position = uViewProjection * world;
}
)";

// Patterns are laid on the face's own plane in tiles of uPatternSize world units, with edges
// softened by the screen-space rate of change so far tiles do not shimmer.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec3 vUnit;
uniform vec4 uColor;
uniform vec4 uPatternColor;
uniform int uPattern;
uniform float uPatternSize;
uniform float uEmission;
uniform float uShininess;
uniform vec3 uLight;
uniform vec3 uLightColor;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform vec2 uFog;
uniform float uSeconds;
uniform int uSoftDisc;
out vec4 fragColor;

float band(float x, float fill) {
  float w = fwidth(x) + 1e-4;
  return clamp((fill * 0.5 - abs(fract(x) - 0.5)) / w + 0.5, 0.0, 1.0);
}

float patternMask() {
  vec3 an = abs(vLocalNormal);
  bool top = an.y >= max(an.x, an.z);
  vec2 uv = top ? vLocal.xz : (an.x >= an.z ? vLocal.zy : vLocal.xy);
  uv /= uPatternSize;
  if (uPattern == 1) {
    float a = band(uv.x, 0.5), b = band(uv.y, 0.5);
    return a + b - 2.0 * a * b;
  }
  if (uPattern == 2) return band((uv.x + uv.y) * 0.5, 0.5);
  if (uPattern == 3) {
    if (!top) return 0.0;
    return band((vLocal.z + abs(vLocal.x)) / uPatternSize * 0.5, 0.45);
  }
  if (uPattern == 4) {
    vec2 f = fract(uv) - 0.5;
    float w = length(fwidth(uv)) + 1e-4;
    return clamp((0.28 - length(f)) / w + 0.5, 0.0, 1.0);
  }
  if (uPattern == 5) return max(band(uv.x + 0.5, 0.08), band(uv.y + 0.5, 0.08));
  return 0.0;
}

void main() {
  float marked = patternMask() * uPatternColor.a;
  vec3 base = mix(uColor.rgb, uPatternColor.rgb, marked);
  vec3 n = normalize(vNormal);
  vec3 toLight = -normalize(uLight);
  vec3 toEye = normalize(uEye - vWorld);
  float direct = max(dot(n, toLight), 0.0);
  float hemi = 0.5 + 0.5 * n.y;
  vec3 ambient = mix(vec3(0.30, 0.27, 0.27) + 0.10 * uBelow, vec3(0.36, 0.38, 0.42) + 0.12 * uZenith, hemi);
  vec3 lit = base * (ambient + 0.72 * direct * uLightColor);
  float rim = 0.0;
  if (uShininess > 0.0) {  // matte surfaces skip the highlight: the software rasteriser feels every pow
    float gloss = mix(10.0, 90.0, uShininess);
    float highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), gloss) * uShininess * direct;
    float facing = 1.0 - max(dot(n, toEye), 0.0);
    rim = facing * facing * facing * uShininess;
    lit += uLightColor * highlight * 0.9 + uHorizon * rim * 0.35;
  }
  float pulse = 0.88 + 0.12 * sin(uSeconds * 2.3 + dot(vWorld, vec3(0.45, 0.2, 0.35)));
  lit = mix(lit, base * 1.2 * pulse, uEmission);
  // A see-through surface is solid where its pattern is (glass frames, arrows painted on nothing).
  float alpha = clamp(mix(uColor.a, 1.0, marked) + rim * 0.4, 0.0, 1.0);
  if (uSoftDisc == 1) {
    float r = length(vUnit.xz) * 2.0;
    alpha = uColor.a * (1.0 - smoothstep(0.25, 1.0, r));
    lit = uColor.rgb;
  }
  float d = length(vWorld - uEye);
  float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  fog = fog * fog * (3.0 - 2.0 * fog) * (1.0 - 0.6 * uEmission);
  fragColor = vec4(mix(lit, uHorizon, fog), alpha);
}
)";

// A triangle over the whole screen at the far plane, drawn after the solid things so only the
// pixels they leave free are shaded; each looks up its view direction in the gradient.
const char* kSkyVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Carries the pixel back to the far plane with the inverse view-projection; after the divide by w,
// subtracting the eye gives the view direction. Exponents below one make the colour change fastest
// near the horizon: at up = 0.1 the mix is already about 28 percent zenith. The step cuts the
// sun's glow off just below the horizon.
const char* kSkyFragmentShader = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverse;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
  vec4 far = uInverse * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  float up = dir.y;
  vec3 sky = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.55)) : mix(uHorizon, uBelow, pow(-up, 0.45));
  float sun = max(dot(dir, -normalize(uLight)), 0.0);
  sky += vec3(1.0, 0.93, 0.75) * (pow(sun, 600.0) * 0.9 + pow(sun, 12.0) * 0.12) * step(0.0, up + 0.05);
  fragColor = vec4(sky, 1.0);
}
)";

// Particles: one small mesh drawn once per particle from a buffer of places, sizes, colours
// and spins, tumbling about a slanted axis.
const char* kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iPlace;
layout(location = 3) in vec4 iColor;
layout(location = 4) in float iSpin;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
mat3 spin(float degrees) {
  vec3 a = normalize(vec3(0.6, 1.0, 0.3));
  float s = sin(radians(degrees)), c = cos(radians(degrees)), t = 1.0 - c;
  return mat3(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y,
              t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x,
              t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c);
}
void main() {
  mat3 r = spin(iSpin);
  vec3 world = iPlace.xyz + r * (aPosition * iPlace.w);
  vWorld = world;
  vNormal = r * aNormal;
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Light scales the particle's colour between 0.6 and 1.1, and glow blends that towards a flat
// 1.25. Full glow also halves the fog, so glowing particles stay visible further out.
const char* kParticleFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLight;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec2 uFog;
uniform float uGlow;
out vec4 fragColor;
void main() {
  float direct = max(dot(normalize(vNormal), -normalize(uLight)), 0.0);
  vec3 lit = mix(vColor.rgb * (0.6 + 0.5 * direct), vColor.rgb * 1.25, uGlow);
  float fog = clamp((length(vWorld - uEye) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  fragColor = vec4(mix(lit, uHorizon, fog * (1.0 - 0.5 * uGlow)), vColor.a);
}
)";

// Whether a draw item's bounding sphere lies wholly outside one of the view's six planes
// (taken from the rows of the view-projection matrix).
bool outsideView(const DrawItem& item, const Mat4& vp) {
  // The model's first three columns are the world-space edges of the unit box, so half the root of
  // their summed squares is its half diagonal. An unrotated cube of edge 2 gives sqrt(12) / 2,
  // about 1.73.
  Vec3 x(item.model[0]), y(item.model[1]), z(item.model[2]);
  // The capsule mesh is itself capsuleAspect high before the model matrix applies, unlike the
  // other shapes, which are 1 high.
  if (item.shape == Shape::Capsule) y *= item.capsuleAspect;
  float radius = 0.5f * std::sqrt(glm::dot(x, x) + glm::dot(y, y) + glm::dot(z, z));
  glm::vec4 centre(Vec3(item.model[3]), 1.0f);
  // glm indexes columns, so the matrix is transposed to make rows[i] a row.
  glm::mat4 rows = glm::transpose(vp);
  for (int i = 0; i < 3; ++i)
    for (float side : {1.0f, -1.0f}) {
      // The last row plus or minus row 0, 1 or 2 gives the left and right, bottom and top, near
      // and far planes, with positive values on the inner side.
      glm::vec4 plane = rows[3] + side * rows[i];
      float length = glm::length(Vec3(plane));
      // Dividing by the normal's length turns the result into a world distance comparable with the
      // radius; a plane without a normal is skipped. A sphere near a corner of the view may pass
      // all six tests while out of sight, which costs a draw call but loses nothing from the
      // picture.
      if (length > 0.0f && glm::dot(plane, centre) / length < -radius) return true;
    }
  return false;
}

constexpr float kSmallPart = 0.45f;  // world units across: below this a sphere is drawn with fewer triangles

// A failed compilation is reported on stderr, cut to the size of the log buffer, and the shader's
// name is returned all the same.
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

unsigned link(const char* vertex, const char* fragment) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // A shader still attached to a program is only marked by the delete and goes away together with
  // the program, so the program stays usable.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

// Both setters write to the program in use, so glUseProgram has to come first.
void setColour(int location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void setRgb(int location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

SceneRenderer::SceneRenderer() {
  program_ = link(kVertexShader, kFragmentShader);
  skyProgram_ = link(kSkyVertexShader, kSkyFragmentShader);
  particleProgram_ = link(kParticleVertexShader, kParticleFragmentShader);
  // Gives a lookup bound to one program. A name the linked program does not use yields -1, and
  // OpenGL ignores uniform writes to that location.
  auto in = [](unsigned program) { return [program](const char* name) { return glGetUniformLocation(program, name); }; };
  auto at = in(program_);
  // Filled by position: the names must stand in the order of the fields of Uniforms. Two swapped
  // names would still compile, but send values to the wrong uniform.
  u_ = {at("uViewProjection"), at("uModel"), at("uNormalMatrix"), at("uSize"), at("uColor"), at("uPatternColor"),
        at("uPattern"), at("uPatternSize"), at("uEmission"), at("uShininess"), at("uLight"), at("uLightColor"),
        at("uEye"), at("uZenith"), at("uHorizon"), at("uBelow"), at("uFog"), at("uSeconds"), at("uSoftDisc")};
  auto sky = in(skyProgram_);
  uSkyInverse_ = sky("uInverse"); uSkyEye_ = sky("uEye"); uSkyLight_ = sky("uLight");
  uSkyZenith_ = sky("uZenith"); uSkyHorizon_ = sky("uHorizon"); uSkyBelow_ = sky("uBelow");
  auto dots = in(particleProgram_);
  uParticleViewProjection_ = dots("uViewProjection"); uParticleLight_ = dots("uLight"); uParticleEye_ = dots("uEye");
  uParticleHorizon_ = dots("uHorizon"); uParticleFog_ = dots("uFog"); uParticleGlow_ = dots("uGlow");
  // The sky triangle has no vertex attributes, yet the core profile refuses to draw without a
  // vertex array bound.
  glGenVertexArrays(1, &emptyVao_);
  cube_ = upload(cubeMesh());
  sphere_ = upload(sphereMesh());
  // 12 slices by 8 stacks make 192 triangles, against 768 for the default sphere.
  smallSphere_ = upload(sphereMesh(12, 8));
  // Must exist before the two instanced calls below, which record it in their vertex arrays.
  glGenBuffers(1, &instanceBuffer_);
  particleCube_ = instanced(cubeMesh());
  particleSphere_ = instanced(sphereMesh(10, 8));
}

// Extends the vertex array made by upload with attributes 2 to 4, read from instanceBuffer_. The
// buffer may still be empty here, as only its name and layout are recorded.
SceneRenderer::Mesh SceneRenderer::instanced(const MeshData& data) {
  Mesh mesh = upload(data);
  glBindVertexArray(mesh.vao);
  // glVertexAttribPointer takes whichever array buffer is bound when it is called; without this
  // bind the attributes would not read the instance data.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Nine floats, 36 bytes, with the parts at bytes 0, 16 and 32. The order must match both what
  // drawParticles writes and the inputs of kParticleVertexShader.
  constexpr GLsizei stride = 9 * sizeof(float);  // place and size, colour, spin
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
  // A divisor of 1 advances the attribute once per particle instead of once per vertex.
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(3, 1);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glVertexAttribDivisor(4, 1);
  glBindVertexArray(0);
  return mesh;
}

// Returns the number of draw calls and adds the particles to counts. Depth and blend state are
// taken as draw left them, and batches are drawn in the given order without sorting.
int SceneRenderer::drawParticles(const std::vector<ParticleBatch>& batches, const FrameLook& look, Counts& counts) {
  if (batches.empty()) return 0;
  glUseProgram(particleProgram_);
  glUniformMatrix4fv(uParticleViewProjection_, 1, GL_FALSE, glm::value_ptr(look.viewProjection));
  glUniform3f(uParticleLight_, look.sun.direction.x, look.sun.direction.y, look.sun.direction.z);
  glUniform3f(uParticleEye_, look.eye.x, look.eye.y, look.eye.z);
  setRgb(uParticleHorizon_, look.sky.horizon);
  glUniform2f(uParticleFog_, look.sky.fogStart, look.sky.fogEnd);
  int calls = 0;
  std::vector<float> data;
  for (const ParticleBatch& batch : batches) {
    data.clear();
    for (const auto& p : batch.instances)
      data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b,
                               p.color.a, p.spin});
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Replaces the buffer's whole contents under the same name, so both particle meshes can share
    // it. Draw calls already issued keep the data they were given, which lets one buffer serve
    // successive batches.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glUniform1f(uParticleGlow_, batch.glow);
    // Shapes other than Box are drawn as spheres, capsules included.
    const Mesh& mesh = batch.shape == Shape::Box ? particleCube_ : particleSphere_;
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.instances.size()));
    counts.particles += static_cast<int>(batch.instances.size());
    ++calls;
  }
  return calls;
}

// The OpenGL context must still be current here. Copying is deleted in the class, so the names
// held here are not released twice by a copy.
SceneRenderer::~SceneRenderer() {
  auto release = [](Mesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  };
  release(cube_);
  release(sphere_);
  release(smallSphere_);
  release(particleCube_);
  release(particleSphere_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteProgram(particleProgram_);
  for (auto& [aspect, mesh] : capsules_) release(mesh);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteProgram(program_);
  glDeleteProgram(skyProgram_);
}

// Interleaves positions and normals into one buffer of six floats per vertex. data.normals must be
// at least as long as data.positions, since both are read by the same index. The caller owns the
// names in the returned Mesh.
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
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.ebo);
  // The vertex array remembers the index buffer, so this bind must happen while mesh.vao is bound;
  // drawItem later binds nothing but the vertex array.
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

// Rounds the aspect to twentieths so that nearly equal capsules share a mesh: 2.37 becomes key 47
// and is drawn at 2.35. The clamp to 1 to 20 limits the cache to 381 meshes. The returned
// reference survives later insertions, as std::map does not move its elements.
const SceneRenderer::Mesh& SceneRenderer::capsule(float aspect) {
  int key = static_cast<int>(std::lround(std::clamp(aspect, 1.0f, 20.0f) * 20.0f));
  auto it = capsules_.find(key);
  if (it == capsules_.end()) it = capsules_.emplace(key, upload(capsuleMesh(static_cast<float>(key) / 20.0f))).first;
  return it->second;
}

// The longest side decides for spheres: 0.4 by 0.4 by 0.4 gets the small mesh, while 0.4 by 0.4 by
// 0.5 gets the full one.
const SceneRenderer::Mesh& SceneRenderer::meshOf(const DrawItem& item) {
  if (item.shape == Shape::Box) return cube_;
  if (item.shape == Shape::Capsule) return capsule(item.capsuleAspect);
  // Small round parts (eyes, hands, feet) need few triangles to look round.
  return std::max({item.size.x, item.size.y, item.size.z}) < kSmallPart ? smallSphere_ : sphere_;
}

// Expects program_ in use with the frame's uniforms and softDisc already set; it sets what belongs
// to the item.
void SceneRenderer::drawItem(const DrawItem& item) {
  const Mesh& mesh = meshOf(item);
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale, where
  // the plain matrix would tilt them. The fragment shader restores their length.
  glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
  glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
  glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform3f(u_.size, item.size.x, item.size.y, item.size.z);
  const Surface& s = item.surface;
  setColour(u_.color, item.color);
  setColour(u_.patternColor, s.patternColor);
  // The enumerator's number goes straight to the shader, so the order of the patterns must agree
  // with the cases 1 to 5 in patternMask.
  glUniform1i(u_.pattern, static_cast<int>(s.pattern));
  glUniform1f(u_.patternSize, s.patternSize);
  glUniform1f(u_.emission, s.emission);
  glUniform1f(u_.shininess, s.shininess);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::drawSky(const FrameLook& look) {
  // The triangle lies at depth 1, the same value the depth buffer is cleared to, so the usual
  // GL_LESS would reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  Mat4 inverse = glm::inverse(look.viewProjection);
  glUniformMatrix4fv(uSkyInverse_, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3f(uSkyEye_, look.eye.x, look.eye.y, look.eye.z);
  setRgb(uSkyZenith_, look.sky.zenith);
  setRgb(uSkyHorizon_, look.sky.horizon);
  setRgb(uSkyBelow_, look.sky.below);
  glUniform3f(uSkyLight_, look.sun.direction.x, look.sun.direction.y, look.sun.direction.z);
  glBindVertexArray(emptyVao_);
  // The vertex shader derives the corners (-1, -1), (3, -1) and (-1, 3) from the vertex number,
  // enough to cover the screen with one triangle.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

// Sets the OpenGL state it needs itself. On return the depth test is off and no program or vertex
// array is bound, while blending stays enabled.
SceneRenderer::Counts SceneRenderer::draw(const std::vector<DrawItem>& items, const std::vector<ContactShadow>& shadows,
                                          const std::vector<ParticleBatch>& particles, const FrameLook& look,
                                          int framebufferWidth, int framebufferHeight) {
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glClearColor(look.sky.horizon.r, look.sky.horizon.g, look.sky.horizon.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Counts counts{.calls = 1};  // the sky's

  glEnable(GL_DEPTH_TEST);
  glUseProgram(program_);
  // Uniform values stay with their program, so those set here still hold for the shadows and
  // see-through items after the sky has used its own program.
  glUniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, glm::value_ptr(look.viewProjection));
  glUniform3f(u_.light, look.sun.direction.x, look.sun.direction.y, look.sun.direction.z);
  glUniform3f(u_.lightColor, look.sun.color.x, look.sun.color.y, look.sun.color.z);
  glUniform3f(u_.eye, look.eye.x, look.eye.y, look.eye.z);
  setRgb(u_.zenith, look.sky.zenith);
  setRgb(u_.horizon, look.sky.horizon);
  setRgb(u_.below, look.sky.below);
  glUniform2f(u_.fog, look.sky.fogStart, look.sky.fogEnd);
  glUniform1f(u_.seconds, look.seconds);
  glUniform1i(u_.softDisc, 0);

  // Holds pointers into items, which stays unchanged for the whole call.
  std::vector<const DrawItem*> seeThrough;
  for (const DrawItem& item : items) {
    if (!item.visible()) continue;
    if (outsideView(item, look.viewProjection)) {
      // Items that are not visible were passed over above and do not count as culled.
      ++counts.culled;
      continue;
    }
    if (item.seeThrough()) {
      seeThrough.push_back(&item);
      continue;
    }
    drawItem(item);
    ++counts.shapes;
  }

  drawSky(look);
  // drawSky leaves its own program in use, and drawItem needs this one.
  glUseProgram(program_);

  // Shadows lie on what is drawn, slightly lifted towards the eye so they never flicker into it.
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.0f, -2.0f);
  // Switches the fragment shader to a flat colour that fades out from a quarter of the radius to
  // the rim; light and pattern are ignored, fog is not.
  glUniform1i(u_.softDisc, 1);
  for (const ContactShadow& shadow : shadows) {
    DrawItem disc;
    // The unit mesh is 1 across, so the scale is twice the radius: a shadow of radius 0.6 spans
    // 1.2.
    disc.model = glm::scale(glm::translate(Mat4(1.0f), shadow.point + Vec3(0.0f, 0.02f, 0.0f)),
                            Vec3(shadow.radius * 2.0f, 0.01f, shadow.radius * 2.0f));
    disc.color = {0.05f, 0.05f, 0.10f, shadow.strength};
    drawItem(disc);
    ++counts.shadows;
  }
  // Without this reset the see-through items would be drawn as fading discs too.
  glUniform1i(u_.softDisc, 0);
  glDisable(GL_POLYGON_OFFSET_FILL);

  // See-through things from far to near, over everything solid.
  auto distance = [&](const DrawItem* i) { return glm::length(Vec3(i->model[3]) - look.eye); };
  // Blending depends on order, so the farthest goes first. Distance is measured to the item's
  // centre, and overlapping items are not split.
  std::sort(seeThrough.begin(), seeThrough.end(), [&](auto* a, auto* b) { return distance(a) > distance(b); });
  for (const DrawItem* item : seeThrough) {
    drawItem(*item);
    ++counts.shapes;
  }
  counts.calls += drawParticles(particles, look, counts);
  // glClear obeys the depth mask, so leaving writes off would keep this frame's depths into the
  // next one.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  // Shapes and shadows take one call apiece. With 10 shapes, 3 shadows and 2 particle batches the
  // total is 1 + 2 + 13 = 16, the 1 being the sky.
  counts.calls += counts.shapes + counts.shadows;
  return counts;
}

}  // namespace tarrow::render
