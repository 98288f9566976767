#pragma once
// Plays a character without a person: runs through the course's waypoints in order (jumping
// or dashing where a waypoint is marked so) and then toward the goal. Each waypoint is aimed
// at with a small random offset and each bot runs at a slightly different speed, drawn from
// the App's generator, so a group of bots spreads out. A bot that makes no headway for a
// while jumps to get over whatever holds it.
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"
#include "platform/kit/CharacterInputSource.h"

namespace tarrow {

class GameObject;

struct BotWaypoint {
  Vec3 position{0.0f};
  bool jump = false;  ///< jump on reaching it (the edge before a gap)
  bool dash = false;  ///< dash on reaching it
};

class BotInput : public CharacterInputSource {
 public:
  std::vector<BotWaypoint> waypoints;
  Ref<GameObject> goal;          ///< run into it after the last waypoint (the finish volume)
  float arriveRadius = 0.8f;     ///< units, measured on the ground plane
  float aimJitter = 0.3f;        ///< units of random offset per waypoint
  float minSpeed = 0.85f;        ///< stick length is drawn in [minSpeed, 1]
  float stuckSeconds = 1.5f;     ///< no headway this long: jump
  float stuckDistance = 0.3f;    ///< units that count as headway

  CharacterActions readActions(const CharacterBrain& brain) override;

  /// Index of the waypoint being run to; waypoints.size() once heading for the goal.
  size_t currentWaypoint() const { return next_; }
  bool reachedGoal() const { return reachedGoal_; }
  /// Takes the route up again from the waypoint nearest to where the character now stands
  /// (put back at a checkpoint, say), so the bot does not head across the gap it fell into.
  void resumeNear(const Vec3& position);

 protected:
  void Start() override;

 private:
  Vec3 target() const;
  void aimAtNext();

  size_t next_ = 0;
  Vec3 offset_{0.0f};
  float speed_ = 1.0f;
  bool reachedGoal_ = false;
  Vec3 progressMark_{0.0f};
  double progressTime_ = 0.0;
};

}  // namespace tarrow
