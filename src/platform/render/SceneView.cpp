/*
 * Turns the scene's objects into plain data for one frame: draw items, particle batches, contact
 * shadows, sky, sun and camera. collectDrawItems comes first, because contactShadows and
 * findCamera both read its list. The pose from findCamera feeds viewProjection, whose matrix
 * projectToWindow uses to put world points on the screen. Nothing here remembers a frame; what
 * lasts between calls sits in the CharacterPoser that the caller passes in. Draw items point at
 * their objects without owning them, so a list must not outlive the objects it was made from.
 */
#include "platform/render/SceneView.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/App.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Sky.h"
#include "platform/kit/FollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/CharacterFigure.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace tarrow::render {

namespace {

std::string lower(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Position and rotation only. Scale is left out, so callers multiply it into sizes and centres
// themselves, each shape in its own way, and the matrix can always be inverted, which attach
// relies on.
Mat4 objectMatrix(const GameObject& o) {
  const Transform& t = o.transform();
  return glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

/// A character copy of this material is a dissolve shell (ice or fire), not a figure.
constexpr const char* kShellMaterial = "dissolve";

// The model is scaled evenly by the width and the height goes into the aspect instead, so the
// round ends are not stretched. Radius 0.5 and height 2 at scale (2, 3, 1) give width 2, tall 6
// and aspect 3. A height below the diameter is raised to it, which leaves a ball (aspect 1).
void capsuleShape(const Mat4& base, const Vec3& scale, float radius, float height, const Vec3& center, DrawItem& item) {
  float width = 2.0f * radius * std::max(std::abs(scale.x), std::abs(scale.z));
  float tall = std::max(height, 2.0f * radius) * std::abs(scale.y);
  item.shape = Shape::Capsule;
  // A width of zero would divide by zero, so it gets aspect 1.
  item.capsuleAspect = width > 0.0f ? std::max(1.0f, tall / width) : 1.0f;
  item.model = glm::scale(glm::translate(base, center * scale), Vec3(width));
  item.size = Vec3(width);
}

// The shape of an object: its renderer's mesh when it names one, else its collider, else a
// unit cube. A named mesh of the collider's own shape takes the collider's dimensions (a
// course file's "cube" over a box collider of 16×1×16 is that box); a mesh of another shape
// is the unit one. Sizes are local units scaled by the object's scale.
void shapeObject(const GameObject& o, const Renderer& renderer, DrawItem& item) {
  Vec3 scale = o.transform().lossyScale();
  Mat4 base = objectMatrix(o);
  std::string mesh = lower(renderer.mesh());
  auto* box = o.getComponent<BoxCollider>();
  auto* sphere = o.getComponent<SphereCollider>();
  auto* capsule = o.getComponent<CapsuleCollider>();
  // The mesh name decides first; colliders count only when it is empty, and then a sphere collider
  // goes before a capsule and a capsule before a box.
  bool wantsSphere = mesh == "sphere" || (mesh.empty() && sphere);
  bool wantsCapsule = mesh == "capsule" || (mesh.empty() && !sphere && capsule);
  if (wantsSphere) {
    float radius = sphere ? sphere->radius() : 0.5f;
    Vec3 center = sphere ? sphere->center() : Vec3(0.0f);
    // The largest axis sets the diameter so the sphere stays round: radius 0.5 at scale (1, 2, 1)
    // is drawn 2 units across.
    float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    item.shape = Shape::Sphere;
    item.model = glm::scale(glm::translate(base, center * scale), Vec3(2.0f * radius * s));
    item.size = Vec3(2.0f * radius * s);
    return;
  }
  if (wantsCapsule) {
    capsuleShape(base, scale, capsule ? capsule->radius() : 0.5f, capsule ? capsule->height() : 2.0f,
                 capsule ? capsule->center() : Vec3(0.0f), item);
    return;
  }
  // A mesh name that is none of the known ones ends here too, as a unit box that ignores the
  // collider's size and centre.
  bool boxShape = mesh.empty() || mesh == "cube" || mesh == "box";
  Vec3 size = box && boxShape ? box->size() : Vec3(1.0f);
  Vec3 center = box && boxShape ? box->center() : Vec3(0.0f);
  item.shape = Shape::Box;
  // The centre is in local units and `base` carries no scale, hence center * scale. A negative
  // scale stays in the matrix, while `size` below takes the absolute lengths.
  item.model = glm::scale(glm::translate(base, center * scale), size * scale);
  item.size = glm::abs(size * scale);
}

// A part attached to a character moves with the posed part of the nearest character above it.
void attach(const GameObject& o, const std::string& part, const std::map<const GameObject*, Pose>& poses, DrawItem& item) {
  for (const GameObject* up = o.transform().parent(); up; up = up->transform().parent()) {
    auto it = poses.find(up);
    if (it == poses.end()) continue;
    auto moved = attachment(it->second, part);
    // The search ends at the nearest character even when its pose has nothing for this part; the
    // item then stays where its own transform puts it.
    if (!moved) return;
    Mat4 toWorld = objectMatrix(*up);
    // Read from the right: world into the character's frame, the pose's movement there, then back
    // to the world. An identity movement leaves the model as it was.
    item.model = toWorld * *moved * glm::inverse(toWorld) * item.model;
    return;
  }
}

}  // namespace

// Works in two passes over the same renderers. The first poses the characters and adds their
// figures or shells; the second adds one item for each remaining object. The order matters, since
// attach needs the complete pose map, and a part may be listed before its character.
std::vector<DrawItem> collectDrawItems(const World& world, CharacterPoser* poser, double seconds) {
  std::vector<DrawItem> items;
  auto renderers = world.findObjectsOfType<Renderer>();
  // Characters first: their poses move the parts attached to them.
  std::map<const GameObject*, Pose> poses;
  for (Renderer* r : renderers) {
    const GameObject& o = r->gameObject();
    if (o.isDestroyed() || r->isDestroyed() || lower(r->mesh()) != "character") continue;
    const Animator* animator = o.getComponent<Animator>();
    Pose pose = poser ? poseFor(poser->update(o, animator, seconds)) : poseFor(PoseInput{});
    poses.emplace(&o, pose);
    Mat4 toWorld = glm::scale(objectMatrix(o), o.transform().lossyScale());
    if (r->material().name == kShellMaterial)
      appendShell(pose, toWorld, r->material().color, r->material().getFloat("_Cutoff"), &o, items);
    else appendFigure(pose, toWorld, r->material().color, &o, items);
  }
  if (poser) poser->sweep();
  for (Renderer* r : renderers) {
    const GameObject& o = r->gameObject();
    // An object in `poses` has already been drawn as a character, so its other renderers are
    // skipped as well.
    if (o.isDestroyed() || r->isDestroyed() || poses.count(&o)) continue;
    DrawItem item;
    item.color = r->material().color;
    item.surface = Surface::of(r->material());
    item.object = &o;
    shapeObject(o, *r, item);
    if (!r->attachTo().empty()) attach(o, r->attachTo(), poses, item);
    items.push_back(item);
  }
  return items;
}

std::vector<ParticleBatch> collectParticles(const World& world) {
  std::vector<ParticleBatch> batches;
  for (ParticleSystem* system : world.findObjectsOfType<ParticleSystem>()) {
    if (system->isDestroyed() || system->particles().empty()) continue;
    const EmitterSettings& s = system->settings;
    ParticleBatch batch;
    batch.shape = lower(s.mesh) == "cube" ? Shape::Box : Shape::Sphere;
    batch.glow = s.glow;
    batch.instances.reserve(system->particles().size());
    for (const Particle& p : system->particles()) {
      // Progress is held to 0 … 1 and blends size and opacity in a straight line: with size 0.2 to
      // 0.6 and endAlpha 0.2, a particle at half its life is 0.4 across and keeps 0.6 of its
      // colour's alpha.
      float k = std::clamp(p.progress(), 0.0f, 1.0f);
      Color c = p.color;
      c.a *= 1.0f + (s.endAlpha - 1.0f) * k;
      batch.instances.push_back({p.position, s.size.x + (s.size.y - s.size.x) * k, c, p.spin});
    }
    batches.push_back(std::move(batch));
  }
  return batches;
}

std::vector<ContactShadow> contactShadows(App& app, const std::vector<DrawItem>& items) {
  constexpr float kReach = 30.0f, kFadeHeight = 12.0f, kLift = 0.3f;
  struct Caster {
    const Rigidbody* body;
    float halfWidth;
  };
  std::vector<Caster> casters;
  for (const DrawItem& item : items) {
    if (!item.object || item.seeThrough()) continue;
    const Rigidbody* body = item.object->getComponentInParent<Rigidbody>();
    if (!body) continue;
    // Columns 0 and 2 of the model are the unit shape's x and z axes in the world, scale included,
    // so half the longer one is the item's half width. A body made of several items keeps its
    // widest.
    Vec3 x(item.model[0]), z(item.model[2]);
    float half = 0.5f * std::max(glm::length(x), glm::length(z));
    auto it = std::find_if(casters.begin(), casters.end(), [&](const Caster& c) { return c.body == body; });
    if (it == casters.end()) casters.push_back({body, half});
    else it->halfWidth = std::max(it->halfWidth, half);
  }
  std::vector<ContactShadow> shadows;
  PhysicsWorld& physics = PhysicsWorld::of(app);
  for (const Caster& c : casters) {
    // The ray starts a little above the object's position, so ground at exactly that height is
    // still met; kLift is taken off the distance again below. The body itself is ignored, or the
    // ray would stop at its own colliders.
    Vec3 from = c.body->gameObject().transform().position() + Vec3(0.0f, kLift, 0.0f);
    QueryFilter filter;
    filter.ignoreBody = c.body;
    auto hit = physics.raycast(from, Vec3(0, -1, 0), kReach, filter);
    if (!hit) continue;
    float height = std::max(0.0f, hit->distance - kLift);
    // At height 6 the fade is 0.5, so the strength is 0.25, and a half width of 0.5 gives radius
    // 0.5 × (1.05 + 0.36) = 0.705. From height 12 on there is no shadow, although the ray reaches
    // further.
    float fade = std::clamp(1.0f - height / kFadeHeight, 0.0f, 1.0f);
    if (fade <= 0.0f) continue;
    float radius = std::clamp(c.halfWidth, 0.3f, 4.0f) * (1.05f + 0.06f * height);
    shadows.push_back({hit->point, radius, 0.5f * fade});
  }
  return shadows;
}

// Without a Sky the fog distances still come from a default one; a camera background only replaces
// the three colours, all with the same value.
SkyLook findSky(const App& app, const std::optional<Color>& cameraBackground) {
  if (const Sky* sky = app.findObjectOfType<Sky>()) return {sky->zenith, sky->horizon, sky->below, sky->fogStart, sky->fogEnd};
  Sky fallback;
  if (cameraBackground) return {*cameraBackground, *cameraBackground, *cameraBackground, fallback.fogStart, fallback.fogEnd};
  return {fallback.zenith, fallback.horizon, fallback.below, fallback.fogStart, fallback.fogEnd};
}

Sun findSun(const App& app) {
  if (const Light* light = app.findObjectOfType<Light>())
    return {glm::normalize(light->direction()), light->color * light->intensity};
  // The named object gives a direction only; the colour keeps its default of 1.
  if (const GameObject* sun = app.find(kSunObjectName); sun && sun->activeInHierarchy() && !sun->isDestroyed())
    return {glm::normalize(sun->transform().forward())};
  return {glm::normalize(Vec3(0.35f, -1.0f, 0.45f))};
}

// Only a real Camera sets the field of view, clip planes and background. The other ways keep
// CameraPose's defaults, and `items` matters just for the last of them.
CameraPose findCamera(const App& app, const std::vector<DrawItem>& items) {
  CameraPose pose;
  if (const Camera* camera = Camera::current(app)) {
    pose.position = camera->transform().position();
    pose.rotation = camera->transform().rotation();
    pose.fieldOfViewDegrees = camera->fieldOfView;
    pose.nearPlane = camera->nearClip;
    pose.farPlane = camera->farClip;
    pose.background = Color{camera->background.x, camera->background.y, camera->background.z, 1.0f};
    return pose;
  }
  const GameObject* eye = nullptr;
  if (auto* follow = app.findObjectOfType<FollowCamera>()) eye = &follow->gameObject();
  if (!eye) eye = app.findWithTag("MainCamera");
  if (eye) {
    pose.position = eye->transform().position();
    pose.rotation = eye->transform().rotation();
    return pose;
  }
  // No camera in the scene: look at the middle of what is drawn from behind and above.
  if (items.empty()) return pose;
  // The bounds start inside out, so the first item sets both. They cover the items' origins, not
  // their extents, hence the minimum reach of 5: a single item is seen from 3 units above and 4.5
  // behind.
  Vec3 lo(1e30f), hi(-1e30f);
  for (const DrawItem& item : items) {
    Vec3 p(item.model[3]);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Vec3 middle = (lo + hi) * 0.5f;
  float reach = std::max(5.0f, glm::length(hi - lo));
  pose.position = middle + Vec3(0.0f, reach * 0.6f, -reach * 0.9f);
  pose.rotation = maths::lookRotation(middle - pose.position);
  return pose;
}

// Depth runs from -1 to 1, as GL expects by default. The aspect has a floor because a window of no
// width would otherwise divide by zero.
Mat4 viewProjection(const CameraPose& camera, float aspect) {
  Vec3 forward = camera.rotation * Vec3(0, 0, 1);
  Vec3 up = camera.rotation * Vec3(0, 1, 0);
  Mat4 view = glm::lookAtLH(camera.position, camera.position + forward, up);
  Mat4 projection = glm::perspectiveLH_NO(glm::radians(camera.fieldOfViewDegrees), std::max(aspect, 0.01f),
                                          camera.nearPlane, camera.farPlane);
  return projection * view;
}

std::optional<Vec2> projectToWindow(const Mat4& viewProjection, const Vec3& world, const Vec2& windowSize) {
  glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
  // For a perspective matrix w is the depth in front of the eye. At zero the division fails, and
  // behind the eye it would mirror the point into view.
  if (clip.w <= 1e-4f) return std::nullopt;
  Vec3 ndc = Vec3(clip) / clip.w;
  // Clip y points up and window y down, so y is flipped: the middle of a 1280x720 window is (640,
  // 360) and ndc y = 1 is row 0. Points beside the view still get a position, outside the window.
  return Vec2((ndc.x * 0.5f + 0.5f) * windowSize.x, (1.0f - (ndc.y * 0.5f + 0.5f)) * windowSize.y);
}

}  // namespace tarrow::render
