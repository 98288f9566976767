#pragma once
// The physics of one scene (Bullet underneath): made on first use through
// PhysicsWorld::of(app) and dropped with the scene. It steps in the engine's fixed step,
// right after FixedUpdate, keeps bodies and transforms in step (the transform leads for
// static and kinematic objects, the body for dynamic ones) and then tells the components
// of both objects about every trigger and contact that began, lasted or ended.
#include <memory>
#include <optional>
#include <map>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/RaycastHit.h"

class btCollisionObject;

namespace tarrow {

class App;
class Collider;
class Rigidbody;

class PhysicsWorld {
 public:
  static constexpr float kDefaultGravity = -9.81f;  ///< units/s² along Y

  explicit PhysicsWorld(App& app);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The active scene's world.
  static PhysicsWorld& of(App& app);

  App& app() const { return app_; }
  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& gravity) { gravity_ = gravity; }

  /// One fixed step of Clock::kFixedStep seconds; the frame loop calls it.
  void step();
  /// The nearest collider along the ray within maxDistance (direction need not be unit).
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    const QueryFilter& filter = {});
  /// The first collider a sphere meets moving from origin along direction within maxDistance;
  /// colliders the sphere already overlaps at the start are not reported.
  std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                       const QueryFilter& filter = {});
  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }
  size_t activePairCount() const { return contacts_.activeCount(); }

  // ---- called by the components
  void add(Collider& collider);
  void remove(Collider& collider);
  void add(Rigidbody& body);
  void remove(Rigidbody& body);
  void markDirty(Collider& collider);
  void markDirty(Rigidbody& body);
  /// The collider turned from solid to trigger or back: its old pairs end now.
  void kindChanged(Collider& collider);

 private:
  struct Engine;
  struct PairFilter;
  struct Dispatcher;
  template <class Base, class Result>
  struct FilteredQuery;

  /// Whether a query with this filter may see the object at all.
  static bool passes(const btCollisionObject& object, const QueryFilter& filter);
  /// Which pairs of objects the broadphase lets through (see PhysicsWorld.cpp).
  static bool wantsPair(const btCollisionObject& a, const btCollisionObject& b);
  /// The collider behind a Bullet object; childIndex picks a part of a body's compound.
  static Collider* colliderOf(const btCollisionObject& object, int childIndex);
  static Rigidbody* bodyOf(const btCollisionObject& object);
  /// The body a Bullet object moves with (a body itself, or a trigger's attached body).
  static Rigidbody* movingBodyOf(const btCollisionObject& object);

  void refresh();
  void rebuild(Collider& collider);
  void rebuild(Rigidbody& body);
  void detach(Collider& collider);
  void detachFromWorld(Rigidbody& body);
  Rigidbody* bodyFor(const Collider& collider) const;
  void syncBeforeStep();
  void syncAfterStep();
  void gatherContacts();
  void dispatch(const ContactTracker::Event& event);
  void deliver(ContactTracker::Phase phase, const ContactTracker::Pair& pair, bool fromA);
  /// Ends the pairs the predicate picks, telling both sides.
  void endPairs(const std::function<bool(const ContactTracker::Pair&)>& pick);

  App& app_;
  std::unique_ptr<Engine> engine_;
  int hook_ = 0;
  Vec3 gravity_{0.0f, kDefaultGravity, 0.0f};
  int nextId_ = 0;
  std::map<int, Collider*> colliders_;  // by id: a stable order
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> dirtyColliders_;
  std::vector<Rigidbody*> dirtyBodies_;
  ContactTracker contacts_;
  bool stepping_ = false;
  bool closing_ = false;
};

}  // namespace tarrow
