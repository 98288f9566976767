/*
 * Poses a character made of one capsule and many stretched spheres from how its model moves and
 * what its Animator reports. CharacterPoser::update compares the model with what it remembered
 * from earlier frames and yields a PoseInput; poseFor turns that into a Pose and keeps no state of
 * its own; appendFigure and appendShell push the draw items, and attachment gives the transform
 * for carried things. One-off movements are stored as start times, so their progress follows from
 * the current time alone.
 */
#include "platform/render/CharacterFigure.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"

namespace tarrow::render {

namespace {

// The figure at rest, in model space (world units): a bean 0.92 wide and 1.5 tall.
constexpr float kBodyWidth = 0.92f, kBodyHeight = 1.5f, kBodyCentre = 0.78f;
const Vec3 kHandRest{0.55f, 0.72f, 0.05f};
const Vec3 kFootRest{0.2f, 0.09f, 0.05f};

// How long each one-off movement lasts, in seconds.
constexpr double kLandSeconds = 0.28, kPunchSeconds = 0.35, kHitSeconds = 0.6, kWaveSeconds = 1.4, kFlagSeconds = 2.0,
                 kDanceSeconds = 3.0;

float since(double now, double at, double length) {
  double t = (now - at) / length;
  return t >= 0.0 && t < 1.0 ? static_cast<float>(t) : -1.0f;
}

Mat4 rotation(float degrees, const Vec3& axis) { return glm::rotate(Mat4(1.0f), glm::radians(degrees), axis); }

Color mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// Size is applied first, then the centre, then the space, so a squash in the space also deforms
// the part and shifts its centre.
DrawItem part(Shape shape, const Mat4& space, const Vec3& centre, const Vec3& size, const Color& colour,
              const GameObject* model, float shininess = 0.25f) {
  DrawItem item;
  item.shape = shape;
  item.model = glm::scale(glm::translate(space, centre), size);
  item.size = size;
  item.color = colour;
  item.surface.color = colour;
  item.surface.shininess = shininess;
  item.object = model;
  return item;
}

// The capsule is scaled evenly by its width; its height comes from the aspect, 1.5 / 0.92 or about
// 1.63. Growing it works outward from the body's centre, not from the feet.
DrawItem body(const Mat4& space, const Color& colour, const GameObject* model, float grow = 1.0f) {
  DrawItem item = part(Shape::Capsule, space, Vec3(0, kBodyCentre, 0), Vec3(kBodyWidth * grow), colour, model, 0.3f);
  item.capsuleAspect = kBodyHeight / kBodyWidth;
  return item;
}

}  // namespace

// Layers movements in a fixed order: squash factors multiply, while a later block that assigns a
// hand replaces the earlier one. Moving a block therefore changes which movement wins, for example
// the dance over a punch.
Pose poseFor(const PoseInput& in) {
  Pose pose;
  const float t = static_cast<float>(in.seconds);
  const float run = std::clamp(in.planarSpeed / 6.0f, 0.0f, 1.0f);
  // CharacterPoser::update uses the same 1.2 limit to time landings, so the two must change
  // together.
  const bool airborne = std::abs(in.verticalSpeed) > 1.2f;
  float lean = 0, twist = 0, roll = 0, bob = 0;
  Vec3 squash(1.0f);
  Vec3 handL(0.0f), handR(0.0f);

  // Breathing at rest, a bouncing stride on the run.
  float breathe = std::sin(t * 2.2f) * (1.0f - run);
  // The sides shrink half as much as the height grows, which nearly keeps the volume: 0.985 * 1.03
  // * 0.985 is about 0.999.
  squash *= Vec3(1.0f - 0.015f * breathe, 1.0f + 0.03f * breathe, 1.0f - 0.015f * breathe);
  float stride = std::sin(in.runPhase);
  if (!airborne) {
    bob = std::abs(stride) * 0.11f * run;
    lean = (in.ninja ? 24.0f : 11.0f) * run;
    roll = stride * 4.0f * run;
    // A foot lifts only while it is in front. At full run with stride 1 the left foot is 0.12 up
    // and 0.26 forward, the right one on the ground and 0.26 back.
    pose.footLeft = Vec3(0, std::max(0.0f, stride) * 0.12f * run, stride * 0.26f * run);
    pose.footRight = Vec3(0, std::max(0.0f, -stride) * 0.12f * run, -stride * 0.26f * run);
    if (in.ninja) {
      handL = handR = Vec3(0, -0.05f, -0.4f) * run;  // arms swept back
    } else {
      handL = Vec3(0, 0, -stride * 0.28f * run);
      handR = Vec3(0, 0, stride * 0.28f * run);
    }
  } else if (in.verticalSpeed > 0) {  // stretched on the way up, arms up
    squash *= Vec3(0.92f, 1.14f, 0.92f);
    handL = handR = Vec3(0, 0.35f, 0);
    pose.footLeft = pose.footRight = Vec3(0, 0.05f, -0.05f);
  } else {  // arms flailing on the way down
    squash *= Vec3(1.04f, 0.97f, 1.04f);
    handL = Vec3(0.1f, 0.45f + 0.1f * std::sin(t * 18.0f), 0);
    handR = Vec3(-0.1f, 0.45f - 0.1f * std::sin(t * 18.0f), 0);
  }
  if (float k = since(in.seconds, in.landedAt, kLandSeconds); k >= 0) {  // squash on landing, springing back
    // Starts and ends at 0 and peaks early, so the squash joins the other movements without a
    // jump. At k = 0.25 it is 0.71 * 0.75 = 0.53, making the body about 0.8 of its height.
    float e = std::sin(k * maths::kPi) * (1.0f - k);
    squash *= Vec3(1.0f + 0.28f * e, 1.0f - 0.38f * e, 1.0f + 0.28f * e);
  }
  if (in.dashing) {
    lean = 34.0f;
    squash *= Vec3(0.94f, 0.92f, 1.16f);
    handL = handR = Vec3(0, 0.05f, -0.35f);
  }
  if (float k = since(in.seconds, in.punchedAt, kPunchSeconds); k >= 0) {  // right fist thrown forward
    float e = std::sin(k * maths::kPi);
    handR = Vec3(-0.3f * e, 0.3f * e, 0.75f * e);
    twist = -22.0f * e;
    lean += 8.0f * e;
  }
  if (float k = since(in.seconds, in.hitAt, kHitSeconds); k >= 0) {  // knocked back, wobbling
    float decay = 1.0f - k;
    lean -= 18.0f * decay;
    roll += std::sin(k * 40.0f) * 14.0f * decay;
    squash *= Vec3(1.0f + 0.08f * decay, 1.0f - 0.1f * decay, 1.0f + 0.08f * decay);
    handL = handR = Vec3(0, 0.3f * decay, 0.2f * decay);
  }
  if (float k = since(in.seconds, in.wavedAt, kWaveSeconds); k >= 0)  // waving goodbye
    handR = Vec3(-0.05f + 0.12f * std::sin(k * 30.0f), 0.75f, 0.1f);
  // Only whether the flag is running matters here, not its progress; coming after the wave, it
  // wins when both run.
  if (since(in.seconds, in.flagAt, kFlagSeconds) >= 0) handR = Vec3(-0.1f, 0.85f, 0.05f);  // a flag held high
  if (in.dancing || since(in.seconds, in.dancedAt, kDanceSeconds) >= 0) {  // the celebration: hops, a spin and both arms waving
    bob = std::abs(std::sin(t * 5.0f)) * 0.35f;
    twist = std::fmod(t * 200.0f, 360.0f);
    handL = Vec3(0.1f, 0.7f + 0.15f * std::sin(t * 10.0f), 0);
    handR = Vec3(-0.1f, 0.7f - 0.15f * std::sin(t * 10.0f), 0);
    squash *= Vec3(1.0f, 1.0f + 0.06f * std::sin(t * 10.0f), 1.0f);
  }

  // Read from right to left: squash in the body's own axes, then roll, lean and turn, then the
  // hop. Turning after leaning makes the lean follow the turn, and adding the hop last keeps it
  // vertical.
  pose.body = glm::translate(Mat4(1.0f), Vec3(0, bob, 0)) * rotation(twist, Vec3(0, 1, 0)) * rotation(lean, Vec3(1, 0, 0)) *
              rotation(roll, Vec3(0, 0, 1)) * glm::scale(Mat4(1.0f), squash);
  // The left hand's x is written as outward from the body, so it is negated for the left side.
  pose.handLeft = glm::translate(Mat4(1.0f), Vec3(-handL.x, handL.y, handL.z));
  pose.handRight = glm::translate(Mat4(1.0f), handR);
  // A blink of a tenth of a second every four seconds or so.
  float cycle = std::fmod(t + in.blinkOffset, 4.1f);
  pose.eyeOpen = cycle < 0.12f ? 0.1f : 1.0f;
  return pose;
}

void appendFigure(const Pose& pose, const Mat4& toWorld, const Color& skin, const GameObject* model,
                  std::vector<DrawItem>& out) {
  const Mat4 b = toWorld * pose.body;
  const Color white{0.98f, 0.98f, 1.0f, 1.0f}, ink{0.06f, 0.05f, 0.08f, 1.0f};
  out.push_back(body(b, skin, model));
  out.push_back(part(Shape::Sphere, b, Vec3(0, 0.58f, 0.23f), Vec3(0.64f, 0.7f, 0.5f), mix(skin, white, 0.35f), model));
  for (float side : {-1.0f, 1.0f}) {
    Vec3 eye(0.17f * side, 1.18f, 0.42f);
    out.push_back(part(Shape::Sphere, b, eye, Vec3(0.24f, 0.28f * pose.eyeOpen, 0.12f), white, model, 0.6f));
    // The pupil sits slightly in front of the white so it stays visible, and both heights use
    // eyeOpen so a blink flattens them together.
    out.push_back(part(Shape::Sphere, b, eye + Vec3(0, -0.01f, 0.055f), Vec3(0.11f, 0.14f * pose.eyeOpen, 0.06f), ink,
                       model, 0.8f));
    out.push_back(part(Shape::Sphere, b, Vec3(0.3f * side, 1.0f, 0.36f), Vec3(0.12f, 0.07f, 0.05f),
                       {1.0f, 0.55f, 0.62f, 1.0f}, model, 0.0f));
  }
  out.push_back(part(Shape::Sphere, b, Vec3(0, 0.93f, 0.455f), Vec3(0.2f, 0.07f, 0.06f), {0.38f, 0.07f, 0.1f, 1.0f}, model));
  const Color hand = mix(skin, ink, 0.12f), shoe{0.22f, 0.2f, 0.26f, 1.0f};
  // Multiplying by the body's transform first lets the hands follow its lean, hop and squash.
  out.push_back(part(Shape::Sphere, b * pose.handLeft, Vec3(-kHandRest.x, kHandRest.y, kHandRest.z), Vec3(0.26f), hand, model));
  out.push_back(part(Shape::Sphere, b * pose.handRight, kHandRest, Vec3(0.26f), hand, model));
  // The feet stay on the ground: they take the body's turn but not its squash or bob.
  Mat4 ground = toWorld * glm::scale(Mat4(1.0f), Vec3(1.0f));
  // Placed without pose.body, so only the foot offsets from poseFor move the feet within the
  // model.
  out.push_back(part(Shape::Sphere, ground, Vec3(-kFootRest.x, kFootRest.y, kFootRest.z) + pose.footLeft,
                     Vec3(0.3f, 0.18f, 0.4f), shoe, model));
  out.push_back(part(Shape::Sphere, ground, kFootRest + pose.footRight, Vec3(0.3f, 0.18f, 0.4f), shoe, model));
}

void appendShell(const Pose& pose, const Mat4& toWorld, const Color& colour, float shellOpacity, const GameObject* model,
                 std::vector<DrawItem>& out) {
  Color c = colour;
  // The given colour's own alpha is replaced. Opacity 0.5 gives 0.3, and even a full shell stays
  // at 0.6 so the figure shows through.
  c.a = std::clamp(shellOpacity, 0.0f, 1.0f) * 0.6f;
  if (c.a <= 0.01f) return;
  DrawItem shell = body(toWorld * pose.body, c, model, 1.12f);
  shell.surface.shininess = 0.9f;
  shell.surface.emission = 0.3f;
  out.push_back(shell);
}

// The figure has no separate head, so "head" moves with the body. "hand" means the right one.
std::optional<Mat4> attachment(const Pose& pose, const std::string& part) {
  if (part == "body" || part == "head") return pose.body;
  if (part == "hand") return pose.body * pose.handRight;
  return std::nullopt;
}

PoseInput CharacterPoser::update(const GameObject& model, const Animator* animator, double seconds) {
  Memory& m = memory_[&model];
  m.touched = true;
  Vec3 position = model.transform().position();
  double dt = seconds - m.seenAt;
  if (m.seenAt < 0) {
    // A first sighting has no earlier position to derive a speed from. The address picks one of 97
    // offsets from 0 to about 4.13 s, covering the 4.1 s blink cycle.
    m.input.blinkOffset = static_cast<float>(reinterpret_cast<uintptr_t>(&model) % 97) * 0.043f;
  } else if (dt > 1e-4) {
    Vec3 v = (position - m.position) / static_cast<float>(dt);
    // Smoothed over a few frames: the stream of a remote copy moves it in steps.
    float keep = std::exp(-static_cast<float>(dt) * 12.0f);
    // The weight of the old speed depends on elapsed time, so smoothing is alike at different
    // frame rates: at 1/60 s it keeps about 82 percent.
    m.planarSpeed = m.planarSpeed * keep + glm::length(Vec2(v.x, v.z)) * (1.0f - keep);
    m.verticalSpeed = m.verticalSpeed * keep + v.y * (1.0f - keep);
    // Speed times dt is the distance moved, so the stride matches the ground covered: one full
    // cycle takes 2 pi / 2.4, about 2.6 units. Wrapping keeps the float small and precise.
    m.input.runPhase = std::fmod(m.input.runPhase + glm::length(Vec2(v.x, v.z)) * static_cast<float>(dt) * 2.4f,
                                 2.0f * maths::kPi);
  }
  // When hardly any time has passed the old position stays, so that movement still counts in the
  // next measured step.
  if (dt > 1e-4 || m.seenAt < 0) {
    m.position = position;
    m.seenAt = seconds;
  }
  PoseInput& in = m.input;
  in.seconds = seconds;
  in.planarSpeed = m.planarSpeed;
  in.verticalSpeed = m.verticalSpeed;
  bool airborne = std::abs(m.verticalSpeed) > 1.2f;
  if (m.airborne && !airborne) in.landedAt = seconds;
  m.airborne = airborne;
  if (animator) {
    in.dashing = animator->getBool("Dash");
    in.dancing = animator->getBool("Dance");
    in.ninja = animator->animationSet() == "ninja";
    const auto& fired = animator->firedTriggers();
    // Starts after the triggers handled in earlier frames, so each is timed once. This relies on
    // the Animator's list growing at its end.
    for (size_t i = m.triggersSeen; i < fired.size(); ++i) {
      const std::string& name = fired[i];
      if (name == "Attack") in.punchedAt = seconds;
      else if (name == "hit") in.hitAt = seconds;
      else if (name == "bye") in.wavedAt = seconds;
      else if (name == "bandeirao") in.flagAt = seconds;
      else if (name == "Dance" || name == "Dance2") in.dancedAt = seconds;
    }
    m.triggersSeen = fired.size();
  }
  return in;
}

void CharacterPoser::sweep() {
  for (auto it = memory_.begin(); it != memory_.end();) {
    // Entries are keyed by address, so a stale one could pass its state to a new model at the same
    // place. A model must be updated between two sweeps to be kept.
    if (!it->second.touched) it = memory_.erase(it);
    else {
      it->second.touched = false;
      ++it;
    }
  }
}

}  // namespace tarrow::render
