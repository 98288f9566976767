#pragma once
// Turns the touching pairs seen after each physics step into enter, stay and exit events,
// so every overlap is entered exactly once and left exactly once. Pairs are keyed by the
// colliders' registration ids (never reused within a world) and by their kind, so a
// collider switched from solid to trigger leaves its contacts and enters as a trigger.
// Bullet now and then drops the contact of two shapes resting exactly against each other
// for a single step; a pair is therefore left only once it has been missing for two steps
// in a row, so a body resting or walking on the floor does not flicker out and back in.
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "platform/physics/Collision.h"

namespace tarrow {

class Collider;

class ContactTracker {
 public:
  enum class Phase { Enter, Stay, Exit };

  struct Pair {
    int idA = 0, idB = 0;  // idA < idB
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> points;  ///< as seen from a: normals point from b toward a
    int missedSteps = 0;               ///< steps in a row it has not been seen
  };
  static constexpr int kGraceSteps = 1;
  struct Event {
    Phase phase;
    Pair pair;
  };

  void beginStep() { seen_.clear(); }
  /// Records that the two colliders touch in this step; returns the pair to add points to
  /// (the pair's a is the collider with the lower id).
  Pair& touch(int idA, Collider* a, int idB, Collider* b, bool trigger);
  /// Compares this step with the pairs already entered: exits first, then enters and stays
  /// (a pair missing within its grace step gets no event).
  std::vector<Event> endStep();
  /// Drops the pairs the predicate picks; returns those already entered.
  std::vector<Pair> forget(const std::function<bool(const Pair&)>& pick);
  /// Whether the pair has been entered and not yet left.
  bool isActive(const Pair& pair) const { return active_.count(keyOf(pair)) > 0; }
  size_t activeCount() const { return active_.size(); }

 private:
  using Key = std::tuple<int, int, bool>;
  static Key keyOf(const Pair& p) { return {p.idA, p.idB, p.trigger}; }

  std::map<Key, Pair> seen_;
  std::map<Key, Pair> active_;
};

}  // namespace tarrow
