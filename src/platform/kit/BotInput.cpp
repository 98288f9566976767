/*
 * Turns a list of waypoints into one frame's stick direction and button presses. Start draws the
 * speed and the first aim offset; each readActions call then passes at most one waypoint, aims at
 * what target() gives and watches for headway. resumeNear can set the route back and clears the
 * finished state.
 */
#include "platform/kit/BotInput.h"

#include "platform/engine/App.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"

namespace tarrow {

namespace {
float planarDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

void BotInput::Start() {
  // The min keeps the range in order when minSpeed is set above 1.
  speed_ = app().random().range(std::min(minSpeed, 1.0f), 1.0f);
  aimAtNext();
  progressMark_ = transform().position();
  progressTime_ = app().time();
}

void BotInput::aimAtNext() {
  float j = aimJitter;
  offset_ = j > 0 ? Vec3(app().random().range(-j, j), 0.0f, app().random().range(-j, j)) : Vec3(0.0f);
}

void BotInput::resumeNear(const Vec3& position) {
  if (waypoints.empty()) return;
  size_t nearest = 0;
  for (size_t i = 1; i < waypoints.size(); ++i)
    if (glm::distance(waypoints[i].position, position) < glm::distance(waypoints[nearest].position, position)) nearest = i;
  next_ = nearest;
  reachedGoal_ = false;
  aimAtNext();
  progressMark_ = position;
  progressTime_ = app().time();
}

// Past the last waypoint the goal is aimed at without the offset; with no goal either, the bot's
// own position is returned.
Vec3 BotInput::target() const {
  if (next_ < waypoints.size()) return waypoints[next_].position + offset_;
  if (GameObject* g = goal.get()) return g->transform().position();
  return transform().position();
}

CharacterActions BotInput::readActions(const CharacterBrain& brain) {
  CharacterActions actions;
  CharacterActor* actor = brain.actor.get();
  if (!actor || reachedGoal_) return actions;
  Vec3 here = actor->position();

  // Arrival is measured to the jittered point. At the defaults it lies at most about 0.42 units
  // from the waypoint (0.3 on both axes), inside the 0.8 radius.
  if (next_ < waypoints.size() && planarDistance(here, target()) <= arriveRadius) {
    const BotWaypoint& reached = waypoints[next_];
    actions.jump = reached.jump;
    actions.dash = reached.dash;
    ++next_;
    aimAtNext();
  }
  if (next_ >= waypoints.size()) {
    if (!goal) {
      reachedGoal_ = true;
      return actions;
    }
    if (planarDistance(here, target()) <= arriveRadius * 0.5f) {
      reachedGoal_ = true;
      return actions;
    }
  }

  Vec3 toward = target() - here;
  toward.y = 0.0f;
  if (glm::length(toward) > 1e-3f) actions.movement = glm::normalize(toward) * speed_;

  if (glm::distance(here, progressMark_) >= stuckDistance) {
    progressMark_ = here;
    progressTime_ = app().time();
  } else if (app().time() - progressTime_ >= stuckSeconds) {
    // Restarting the timer here spaces these jumps at least stuckSeconds apart.
    actions.jump = true;
    progressTime_ = app().time();
  }
  return actions;
}

}  // namespace tarrow
