#pragma once
// The character as the window draws it: a round, soft bean of our own design in the skin
// colour, with eyes that blink, a smile, a lighter belly, hands and feet, posed every frame
// from what the character is doing. Nothing of this exists for the game: it reads the model's
// Animator (the "Dash" and "Dance" flags, the "Attack", "hit", "bye" and "bandeirao" triggers,
// the animation set) and how fast the model moves, and turns that into squash and stretch, a
// lean into the run, swinging arms and feet, a wobble when hit, a punch, a wave and a dance.
//
// Poses live in the model's own space (its origin at the feet, +Z forward). Parts of the
// character that name a posed part (Renderer::attachTo: "body", "head" or "hand") move with it.
#include <map>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/render/SceneView.h"

namespace tarrow {
class Animator;
class GameObject;
}  // namespace tarrow

namespace tarrow::render {

/// What drives one frame of a pose.
struct PoseInput {
  float planarSpeed = 0;    ///< units/s over the ground
  float verticalSpeed = 0;  ///< units/s, up positive
  bool dashing = false;
  bool dancing = false;
  bool ninja = false;               ///< the ninja animation set
  double seconds = 0;               ///< game time now
  double landedAt = -100;           ///< when the feet last met the ground after a fall
  double punchedAt = -100, hitAt = -100, wavedAt = -100, flagAt = -100, dancedAt = -100;
  float runPhase = 0;               ///< radians, advanced by the distance run
  float blinkOffset = 0;            ///< seconds, so characters do not blink together
};

/// The posed parts: the body's transform and each hand's, in model space.
struct Pose {
  Mat4 body{1.0f};
  Mat4 handLeft{1.0f}, handRight{1.0f};  ///< moves from the hand's rest place, on top of `body`
  Vec3 footLeft{0.0f}, footRight{0.0f};  ///< offsets from the feet's rest places
  float eyeOpen = 1.0f;                  ///< 1 open … 0 shut
};

Pose poseFor(const PoseInput& input);

/// The figure's parts posed, in world space, for a character model at `modelToWorld` in the
/// skin colour; `shell` (a dissolve copy: ice or fire) draws only a see-through body of that
/// colour whose opacity follows `shellOpacity`.
void appendFigure(const Pose& pose, const Mat4& modelToWorld, const Color& skin, const GameObject* model,
                  std::vector<DrawItem>& out);
void appendShell(const Pose& pose, const Mat4& modelToWorld, const Color& colour, float shellOpacity,
                 const GameObject* model, std::vector<DrawItem>& out);

/// The posed part's transform in model space for an attached part ("body", "head", "hand"),
/// or nothing for a name that is not a part.
std::optional<Mat4> attachment(const Pose& pose, const std::string& part);

/// Remembers, per character model, what a pose needs from earlier frames (where the model was,
/// when it landed, which triggers it has already seen).
class CharacterPoser {
 public:
  /// The input for this frame of `model`, whose Animator may be missing.
  PoseInput update(const GameObject& model, const Animator* animator, double seconds);
  /// Forgets the models not updated since the last call (destroyed ones).
  void sweep();

 private:
  struct Memory {
    Vec3 position{0.0f};
    double seenAt = -1;
    float planarSpeed = 0, verticalSpeed = 0;
    bool airborne = false;
    size_t triggersSeen = 0;
    PoseInput input;
    bool touched = false;
  };
  std::map<const GameObject*, Memory> memory_;
};

}  // namespace tarrow::render
