/*
 * Runs a Bullet world alongside the engine's objects. Colliders and rigid bodies register and are
 * queued when something changes; refresh() turns the queues into Bullet objects before a step or a
 * query. Solid colliders on a body become children of its compound shape, while triggers and
 * colliders without a body get an object of their own. step() copies poses and forces in,
 * simulates, copies the results back, collects touching pairs and passes the events to the
 * components' hooks. Bullet holds raw pointers to shapes and objects, so these must leave its
 * world before they are freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/engine/App.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {

using physics::fromBt;
using physics::toBt;

namespace {

// What a Bullet object stands for (its user index); the user pointer is the component.
constexpr int kLoneCollider = 1;
constexpr int kBody = 2;

// A transform-driven kinematic body that jumps further than this in one step was placed,
// not moved: it gets no velocity from the jump, so it flings nothing standing on it.
constexpr float kKinematicTeleportDistance = 5.0f;
// A dynamic body's transform moved by more than this since the last step was moved by the
// game (not by rounding): the body follows it.
constexpr float kTransformMovedEpsilon = 1e-5f;

// Shapes are built from unsigned sizes: scale (-2, 1, 1) gives the same shape as (2, 1, 1).
Vec3 absoluteScale(const Collider& c) { return glm::abs(c.transform().lossyScale()); }

// The signed scale is used here, unlike for the shape: an unrotated object at the origin with
// center (1, 0, 0) and x scale -2 has its shape centred at x = -2.
Vec3 shapeCentre(const Collider& c) {
  const Transform& t = c.transform();
  return t.position() + t.rotation() * (c.center() * t.lossyScale());
}

/// A lone trigger volume (a trigger never joins a body's compound).
bool isTrigger(const btCollisionObject& o) {
  return o.getUserIndex() == kLoneCollider && static_cast<const Collider*>(o.getUserPointer())->isTrigger();
}

bool differs(const Vec3& a, const Vec3& b) { return glm::any(glm::greaterThan(glm::abs(a - b), Vec3(kTransformMovedEpsilon))); }

// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between the two, so the limit of 0.99999 is a turn of about half a degree.
bool differs(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) < 1.0f - kTransformMovedEpsilon; }

/// The answer of a finished ray or sphere query.
template <class Query>
std::optional<RaycastHit> hitOf(const Query& query, float maxDistance) {
  if (!query.hasHit() || !query.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = query.hit;
  hit.rigidbody = query.hit->attachedRigidbody();
  hit.point = fromBt(query.m_hitPointWorld);
  hit.normal = fromBt(query.m_hitNormalWorld.normalized());
  // The fraction runs from 0 at the start of the segment to 1 at its end: 0.25 of a 10 unit query
  // gives 2.5. For a sphere this is how far its centre travels.
  hit.distance = query.m_closestHitFraction * maxDistance;
  return hit;
}

}  // namespace

// Pairs worth testing: never two parts of one body; a trigger pair needs at least one side
// that moves with a body (two static volumes never meet); a solid pair needs at least one
// dynamic body (kinematic and static colliders pass through each other silently).
struct PhysicsWorld::PairFilter : btOverlapFilterCallback {
  // Replaces Bullet's own group and mask test. Bullet asks when the bounds of two objects start to
  // overlap and then keeps the pair, so a change to anything wantsPair() reads takes effect by
  // removing the object and adding it again, as the rebuilds do.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return a && b && wantsPair(*a, *b);
  }
};

// A trigger pair only asks whether the two shapes meet. Bullet's contact generation would
// work out a penetration depth for every body standing inside a trigger volume (a costly
// search once the shapes' cores overlap), every step; the dispatcher answers those pairs
// with a plain distance test instead and keeps no contact points for them.
struct PhysicsWorld::Dispatcher : btCollisionDispatcher {
  /// Two shapes of a trigger pair that met in the last step (child: a part of a body's compound).
  struct Overlap {
    const btCollisionObject* a;
    int childA;
    const btCollisionObject* b;
    int childB;
  };

  explicit Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(&Dispatcher::nearCallback);
  }

  // Called for each broadphase pair in a step. Pairs without a trigger take Bullet's normal path
  // to contact points; for the others needsCollision() still applies Bullet's own checks, which
  // pass over two sleeping objects.
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info) {
    auto& self = static_cast<Dispatcher&>(base);
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!isTrigger(*a) && !isTrigger(*b)) {
      defaultNearCallback(pair, base, info);
      return;
    }
    if (self.needsCollision(a, b)) self.findOverlaps(*a, *b);
  }

  // The same reach as a contact manifold of the pair: shapes closer than the breaking
  // threshold touch.
  btScalar reach(const btCollisionObject& a, const btCollisionObject& b) const {
    if (!(getDispatcherFlags() & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)) return gContactBreakingThreshold;
    return std::min(a.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                    b.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
  }

  // Tests the parts of both objects against each other, so a body of three parts and a lone
  // trigger give at most three overlaps. The bounds test is for compound children only, because
  // the broadphase has already compared the bounds of the whole objects.
  void findOverlaps(const btCollisionObject& a, const btCollisionObject& b) {
    const btScalar threshold = reach(a, b);
    forEachPart(a, [&](const btConvexShape& shapeA, const btTransform& poseA, int childA) {
      // As for contacts, a part of a compound is only tested once its bounds meet the other's.
      if (childA >= 0 && !boundsMeet(shapeA, poseA, b)) return;
      forEachPart(b, [&](const btConvexShape& shapeB, const btTransform& poseB, int childB) {
        if (childB >= 0 && !boundsMeet(shapeB, poseB, a)) return;
        if (remembered(a, childA, shapeA, poseA, b, childB, shapeB, poseB, threshold))
          overlaps.push_back({&a, childA, &b, childB});
      });
    });
  }

  static bool boundsMeet(const btConvexShape& part, const btTransform& pose, const btCollisionObject& other) {
    btVector3 min0, max0, min1, max1;
    part.getAabb(pose, min0, max0);
    other.getCollisionShape()->getAabb(other.getWorldTransform(), min1, max1);
    return TestAabbAgainstAabb2(min0, max0, min1, max1);
  }

  template <class F>
  static void forEachPart(const btCollisionObject& object, F&& visit) {
    // A single shape is visited as child -1, a compound part under its index, which colliderOf()
    // later turns back into a collider. Shapes that are not convex are passed over, as the
    // distance solver works on convex ones.
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i)->isConvex())
          visit(*static_cast<const btConvexShape*>(compound->getChildShape(i)),
                object.getWorldTransform() * compound->getChildTransform(i), i);
    } else if (shape->isConvex()) {
      visit(*static_cast<const btConvexShape*>(shape), object.getWorldTransform(), -1);
    }
  }

  static bool meet(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB,
                   btScalar threshold) {
    btGjkEpaSolver2::sResults result;
    btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    // The solver needs a direction to start from, so shapes with the same origin get an arbitrary
    // axis.
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    // Without margins: a failure means the shapes' cores overlap, so the shapes surely do.
    if (!btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, result)) return true;
    // The distance is between the cores, so both margins come off: cores 0.09 apart with margins
    // of 0.04 each leave 0.01, which counts as touching under a threshold of 0.02.
    return result.distance - a.getMargin() - b.getMargin() <= threshold;
  }

  // The answer for two shapes that have not moved since the last step is the last answer:
  // bodies resting in a volume (runners waiting at the finish) cost one comparison.
  struct Answer {
    const btConvexShape* shapeA;
    const btConvexShape* shapeB;
    btTransform poseA, poseB;
    btScalar threshold;
    bool met;
    uint64_t step;
  };
  using PartKey = std::tuple<const btCollisionObject*, int, const btCollisionObject*, int>;

  bool remembered(const btCollisionObject& a, int childA, const btConvexShape& shapeA, const btTransform& poseA,
                  const btCollisionObject& b, int childB, const btConvexShape& shapeB, const btTransform& poseB,
                  btScalar threshold) {
    // A new entry starts with step 0. The counter starts at 1 and is raised before the first
    // tests, so 0 is not taken for the previous step and the answer is computed.
    Answer& answer = answers[PartKey{&a, childA, &b, childB}];
    if (answer.step + 1 != step || answer.shapeA != &shapeA || answer.shapeB != &shapeB || answer.threshold != threshold ||
        !(answer.poseA == poseA) || !(answer.poseB == poseB))
      answer = {&shapeA, &shapeB, poseA, poseB, threshold, meet(shapeA, poseA, shapeB, poseB, threshold), step};
    // Stamped on reuse too; otherwise the next beginStep() would drop an answer that still holds.
    answer.step = step;
    return answer.met;
  }

  /// Called before each step's pair tests: answers older than the last step are dropped.
  void beginStep() {
    overlaps.clear();
    ++step;
    // At step 10, answers stamped 9 stay and those stamped 8 go.
    std::erase_if(answers, [&](const auto& entry) { return entry.second.step + 1 < step; });
  }

  std::vector<Overlap> overlaps;
  std::map<PartKey, Answer> answers;  // Bullet objects leaving the world clear it
  uint64_t step = 1;
};

// The world is given pointers to the configuration, dispatcher, broadphase and solver, so it is
// declared after them: built once they exist and destroyed before them.
struct PhysicsWorld::Engine {
  btDefaultCollisionConfiguration configuration;
  Dispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;

  Engine() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);  // sleeping lone colliders are placed by hand
  }
};

namespace {
const btCollisionObject* objectOf(const btCollisionWorld::LocalRayResult& r) { return r.m_collisionObject; }
const btCollisionObject* objectOf(const btCollisionWorld::LocalConvexResult& r) { return r.m_hitCollisionObject; }
}  // namespace

// A Bullet closest-hit query (Base: ray or convex sweep) that sees only what the filter lets
// through and names the collider hit, also a part of a body's compound.
template <class Base, class Result>
struct PhysicsWorld::FilteredQuery : Base {
  FilteredQuery(const btVector3& from, const btVector3& to, const QueryFilter& f) : Base(from, to), filter(f) {}

  // Decides on whole objects, before their shapes are tested. A single collider inside a compound
  // can only be turned away in addSingleResult().
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Base::needsCollision(proxy) && passes(*static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }

  btScalar addSingleResult(Result& result, bool normalInWorldSpace) override {
    // For a compound, Bullet reports the child's index in m_triangleIndex. Without shape info -1
    // is passed on.
    int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = colliderOf(*objectOf(result), child);
    // Returning the unchanged fraction discards this hit and lets the search go on as far as
    // before.
    if (!c || c == filter.ignoreCollider) return this->m_closestHitFraction;
    hit = c;
    return Base::addSingleResult(result, normalInWorldSpace);
  }

  QueryFilter filter;
  Collider* hit = nullptr;
};

bool PhysicsWorld::passes(const btCollisionObject& object, const QueryFilter& filter) {
  // Rules out everything that moves with the body, including its triggers, which have objects of
  // their own.
  if (filter.ignoreBody && movingBodyOf(object) == filter.ignoreBody) return false;
  if (object.getUserIndex() == kLoneCollider) {
    auto* c = static_cast<const Collider*>(object.getUserPointer());
    if (c == filter.ignoreCollider || (c->isTrigger() && !filter.includeTriggers)) return false;
  }
  return true;
}

// ---- object identity --------------------------------------------------------------------

Rigidbody* PhysicsWorld::bodyOf(const btCollisionObject& object) {
  return object.getUserIndex() == kBody ? static_cast<Rigidbody*>(object.getUserPointer()) : nullptr;
}

// A trigger on a body is a separate Bullet object but still moves with that body, so its answer
// comes from attached_. A static collider gives nullptr.
Rigidbody* PhysicsWorld::movingBodyOf(const btCollisionObject& object) {
  if (object.getUserIndex() == kLoneCollider) return static_cast<Collider*>(object.getUserPointer())->attached_;
  return bodyOf(object);
}

// A child index is a position in parts_, because rebuild() adds the children in that order.
// Whenever parts_ changes, the body leaves the world until its compound is rebuilt, which keeps
// the two in step. An index out of range, such as -1, falls back to the first part.
Collider* PhysicsWorld::colliderOf(const btCollisionObject& object, int childIndex) {
  if (object.getUserIndex() == kLoneCollider) return static_cast<Collider*>(object.getUserPointer());
  Rigidbody* body = bodyOf(object);
  if (!body || body->parts_.empty()) return nullptr;
  if (childIndex >= 0 && childIndex < static_cast<int>(body->parts_.size())) return body->parts_[childIndex];
  return body->parts_.front();
}

// A body's trigger against a static wall is wanted, since one side moves. A kinematic body's solid
// part against the same wall is not, since neither side is dynamic.
bool PhysicsWorld::wantsPair(const btCollisionObject& a, const btCollisionObject& b) {
  Rigidbody* movingA = movingBodyOf(a);
  Rigidbody* movingB = movingBodyOf(b);
  if (movingA && movingA == movingB) return false;
  if (isTrigger(a) || isTrigger(b)) return movingA || movingB;
  auto dynamic = [](const btCollisionObject& o) {
    Rigidbody* body = bodyOf(o);
    return body && !body->isKinematic();
  };
  return dynamic(a) || dynamic(b);
}

// ---- life -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(App& app) : app_(app), engine_(std::make_unique<Engine>()) {
  hook_ = app_.addHook(FramePhase::PhysicsStep, [this] { step(); });
  // Objects kept through a scene change left the previous world with it: take them in.
  for (Rigidbody* body : app_.findObjectsOfType<Rigidbody>())
    if (!body->world_) add(*body);
  for (Collider* collider : app_.findObjectsOfType<Collider>())
    if (!collider->world_) add(*collider);
}

PhysicsWorld::~PhysicsWorld() {
  // Stops remove() from queueing rebuilds and sending exits. The loops below walk copies because
  // remove() edits bodies_ and colliders_. Bodies go first, which also clears their colliders'
  // links to them.
  closing_ = true;
  app_.removeHook(hook_);
  for (auto* body : std::vector<Rigidbody*>(bodies_)) remove(*body);
  std::vector<Collider*> colliders;
  for (auto& [id, c] : colliders_) colliders.push_back(c);
  for (auto* c : colliders) remove(*c);
}

PhysicsWorld& PhysicsWorld::of(App& app) { return app.sceneShared<PhysicsWorld>(); }

// ---- registration -----------------------------------------------------------------------

void PhysicsWorld::add(Collider& collider) {
  if (collider.world_ == this) return;
  collider.world_ = this;
  collider.id_ = ++nextId_;
  colliders_[collider.id_] = &collider;
  markDirty(collider);
}

void PhysicsWorld::remove(Collider& collider) {
  if (collider.world_ != this) return;
  detach(collider);
  // Left in the queue, the pointer would be followed by the next refresh(), when the collider may
  // be gone.
  std::erase(dirtyColliders_, &collider);
  collider.dirty_ = false;
  colliders_.erase(collider.id_);
  collider.world_ = nullptr;
  int id = collider.id_;
  if (!closing_) endPairs([id](const ContactTracker::Pair& p) { return p.idA == id || p.idB == id; });
}

void PhysicsWorld::add(Rigidbody& body) {
  if (body.world_ == this) return;
  body.world_ = this;
  bodies_.push_back(&body);
  markDirty(body);
  // Colliders on and below the object now move with it.
  for (Collider* c : body.gameObject().getComponentsInChildren<Collider>(true))
    if (c->world_ == this) markDirty(*c);
}

void PhysicsWorld::remove(Rigidbody& body) {
  if (body.world_ != this) return;
  if (body.body_) {
    // Read while the Bullet body still exists; rebuild() gives these velocities to a new dynamic
    // body if the component registers again.
    body.velocity_ = fromBt(body.body_->getLinearVelocity());
    body.angularVelocity_ = fromBt(body.body_->getAngularVelocity());
    detachFromWorld(body);
  }
  // Triggers lose their own objects here, while solid parts lose only their links, since their
  // shapes sat in the compound. Once queued, each collider looks for a body again in rebuild().
  for (auto& [id, c] : colliders_) {
    if (c->attached_ != &body) continue;
    if (c->lone_) {
      engine_->world.removeCollisionObject(c->lone_.get());
      engine_->dispatcher.answers.clear();
      c->lone_.reset();
    }
    c->attached_ = nullptr;
    c->partOf_ = nullptr;
    if (!closing_) markDirty(*c);  // they stay behind as static colliders
  }
  body.parts_.clear();
  body.body_.reset();
  body.compound_.reset();
  std::erase(bodies_, &body);
  std::erase(dirtyBodies_, &body);
  body.dirty_ = false;
  body.world_ = nullptr;
}

void PhysicsWorld::markDirty(Collider& collider) {
  // The flag keeps an object from being queued twice, so several changes between two steps cost
  // one rebuild.
  if (collider.dirty_ || collider.world_ != this) return;
  collider.dirty_ = true;
  dirtyColliders_.push_back(&collider);
}

void PhysicsWorld::markDirty(Rigidbody& body) {
  if (body.dirty_ || body.world_ != this) return;
  body.dirty_ = true;
  dirtyBodies_.push_back(&body);
}

// ---- building Bullet objects ------------------------------------------------------------

void PhysicsWorld::refresh() {
  // Scale belongs to the transforms, so a change is found by looking here. A plain move gets past
  // the version test but leaves the scale equal and queues nothing.
  for (auto& [id, c] : colliders_) {
    if (c->dirty_) continue;
    uint64_t pose = c->transform().poseVersion();
    if (pose == c->scaleSeenAt_) continue;  // nothing above it moved: same scale
    c->scaleSeenAt_ = pose;
    if (absoluteScale(*c) != c->builtScale_) markDirty(*c);
  }
  // Colliders first: a body's compound is made of the parts they join.
  while (!dirtyColliders_.empty() || !dirtyBodies_.empty()) {
    // The queue is emptied before the walk and each flag cleared before its rebuild, so a mark
    // made meanwhile is queued afresh and the outer loop picks it up.
    auto colliders = std::exchange(dirtyColliders_, {});
    for (Collider* c : colliders) {
      c->dirty_ = false;
      rebuild(*c);
    }
    auto bodies = std::exchange(dirtyBodies_, {});
    for (Rigidbody* b : bodies) {
      b->dirty_ = false;
      rebuild(*b);
    }
  }
}

// The nearest registered body wins, starting with the collider's own object. A body outside this
// world is passed over and the search goes on upward.
Rigidbody* PhysicsWorld::bodyFor(const Collider& collider) const {
  for (const GameObject* o = &collider.gameObject(); o; o = o->transform().parent())
    for (Rigidbody* body : o->getComponents<Rigidbody>())
      if (body->world_ == this) return body;
  return nullptr;
}

void PhysicsWorld::detach(Collider& collider) {
  if (collider.lone_) {
    engine_->world.removeCollisionObject(collider.lone_.get());
    // The answers are keyed by object address, which a later allocation may reuse, so they must
    // not outlive the object.
    engine_->dispatcher.answers.clear();
    collider.lone_.reset();
  }
  if (Rigidbody* body = collider.partOf_) {
    std::erase(body->parts_, &collider);
    detachFromWorld(*body);  // its compound still names this shape until it is rebuilt
    markDirty(*body);
  }
  collider.partOf_ = nullptr;
  collider.attached_ = nullptr;
}

void PhysicsWorld::detachFromWorld(Rigidbody& body) {
  // Repeated calls do no harm: when three parts of one body are rebuilt, the first takes it out
  // and the others find it gone.
  if (body.body_ && body.body_->isInWorld()) {
    engine_->world.removeRigidBody(body.body_.get());
    engine_->dispatcher.answers.clear();  // its compound's parts go with it
  }
}

void PhysicsWorld::rebuild(Collider& collider) {
  // The old shape may still be used by the collider's own object or by a body's compound, so the
  // collider leaves both before shape_ is replaced.
  detach(collider);
  Vec3 scale = absoluteScale(collider);
  if (collider.shapeDirty_ || !collider.shape_ || scale != collider.builtScale_) {
    collider.shape_ = collider.buildShape(scale);
    collider.builtScale_ = scale;
    collider.shapeDirty_ = false;
  }
  Rigidbody* body = bodyFor(collider);
  collider.attached_ = body;
  // A solid collider needs no object of its own and ends here. A trigger keeps attached_ but not
  // partOf_, and gets a separate object below.
  if (body && !collider.trigger_) {
    collider.partOf_ = body;
    body->parts_.push_back(&collider);
    detachFromWorld(*body);
    markDirty(*body);
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(collider.shape_.get());
  object->setUserPointer(&collider);
  object->setUserIndex(kLoneCollider);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (collider.trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setFriction(collider.friction_);
  object->setRestitution(collider.bounciness_);
  object->setWorldTransform(toBt(shapeCentre(collider), collider.transform().rotation()));
  // The object already stands at the current pose, so syncBeforeStep() skips it until the
  // transform moves.
  collider.placedAt_ = collider.transform().poseVersion();
  engine_->world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // A collider on no body stays put unless its transform moves (then syncBeforeStep
  // places it and its bounds): Bullet need not refresh its bounds every step. Bodies never
  // sleep, so its pairs are still tested.
  if (!body) object->setActivationState(ISLAND_SLEEPING);
  collider.lone_ = std::move(object);
}

void PhysicsWorld::rebuild(Rigidbody& body) {
  detachFromWorld(body);
  const Transform& t = body.transform();
  // The conjugate of a unit quaternion is its inverse and brings each part into the body's frame:
  // with an unrotated body at (5, 0, 0), a part centred at (5, 1, 0) gets the offset (0, 1, 0).
  // The centre of mass is therefore the object's origin, not the middle of its shapes.
  Quat inverse = glm::conjugate(t.rotation());
  // True asks Bullet for a bounds tree over the children, here from five parts on.
  auto compound = std::make_unique<btCompoundShape>(body.parts_.size() > 4);
  for (Collider* part : body.parts_) {
    Vec3 local = inverse * (shapeCentre(*part) - t.position());
    Quat rotation = inverse * part->transform().rotation();
    compound->addChildShape(toBt(local, rotation), part->shape_.get());
  }
  // Bullet does not move a body of mass 0 by forces. A dynamic body without parts keeps zero
  // inertia, which Bullet treats as not turning under torque.
  float mass = body.kinematic_ ? 0.0f : body.mass_;
  btVector3 inertia(0, 0, 0);
  if (mass > 0 && compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);

  bool fresh = !body.body_;
  // Later rebuilds keep the btRigidBody, and with it pose and velocity; only the first build takes
  // the pose from the transform. Recording the written pose as well keeps the first step from
  // seeing a move by the game.
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    body.body_ = std::make_unique<btRigidBody>(info);
    body.body_->setUserPointer(&body);
    body.body_->setUserIndex(kBody);
    btTransform pose = toBt(t.position(), t.rotation());
    body.body_->setWorldTransform(pose);
    body.body_->setInterpolationWorldTransform(pose);
    body.writtenPosition_ = t.position();
    body.writtenRotation_ = t.rotation();
  } else {
    body.body_->setCollisionShape(compound.get());
    body.body_->setMassProps(mass, inertia);
  }
  // Frees the previous compound, so the body must already point to the new one.
  body.compound_ = std::move(compound);

  btRigidBody& rb = *body.body_;
  // Read after the mass is set, because Bullet derives the static flag from it.
  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (body.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  // Bodies never sleep: a sleeping body would hang in the air when its floor goes away.
  rb.setActivationState(DISABLE_DEACTIVATION);
  // Has to come before addRigidBody(), which otherwise gives a dynamic body the world's gravity.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);  // each body's own gravity is set every step
  rb.setAngularFactor(body.freezeRotation_ ? 0.0f : 1.0f);
  // Bullet keeps one friction and one restitution per object, so the first part speaks for the
  // whole compound.
  const Collider* first = body.parts_.empty() ? nullptr : body.parts_.front();
  rb.setFriction(first ? first->friction_ : 0.5f);
  rb.setRestitution(first ? first->bounciness_ : 0.0f);
  rb.updateInertiaTensor();
  engine_->world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (fresh && !body.kinematic_) {
    rb.setLinearVelocity(toBt(body.velocity_));
    rb.setAngularVelocity(toBt(body.angularVelocity_));
  }
}

// ---- stepping ---------------------------------------------------------------------------

void PhysicsWorld::step() {
  // Hooks run inside this call; a nested call returns at once instead of simulating in the middle
  // of the dispatch.
  if (stepping_) return;
  stepping_ = true;
  // Has to come first: the sync functions dereference body_ for each registered body, and a newly
  // added one only gets it here. The dispatcher is then cleared before the simulation fills it
  // with new overlaps.
  refresh();
  syncBeforeStep();
  engine_->dispatcher.beginStep();
  // With zero substeps Bullet advances once by exactly the given time and accumulates no
  // remainder.
  engine_->world.stepSimulation(static_cast<btScalar>(Clock::kFixedStep), 0, static_cast<btScalar>(Clock::kFixedStep));
  syncAfterStep();
  gatherContacts();
  // The events are a separate list, so hooks may change contacts_ while the loop runs.
  for (const auto& event : contacts_.endStep()) dispatch(event);
  stepping_ = false;
}

void PhysicsWorld::syncBeforeStep() {
  const float dt = static_cast<float>(Clock::kFixedStep);
  for (auto& [id, c] : colliders_) {
    if (!c->lone_) continue;
    uint64_t pose = c->transform().poseVersion();
    if (pose == c->placedAt_) continue;
    c->placedAt_ = pose;
    c->lone_->setWorldTransform(toBt(shapeCentre(*c), c->transform().rotation()));
    // Triggers on a body stay active, so Bullet refreshes their bounds itself. The sleeping ones
    // are skipped there and need it here.
    if (!c->attached_) engine_->world.updateSingleAabb(c->lone_.get());
  }

  for (Rigidbody* body : bodies_) {
    btRigidBody& rb = *body->body_;
    const Transform& t = body->transform();
    if (body->kinematic_) {
      // A requested pose wins over the transform. It stays pending through the simulation, and
      // syncAfterStep() then writes it to the transform.
      Vec3 target = body->pendingPosition_.value_or(t.position());
      Quat rotation = body->pendingRotation_.value_or(t.rotation());
      btTransform pose = toBt(target, rotation);
      // Bullet turns the move into the body's velocity for the step.
      rb.setWorldTransform(pose);
      // With a step of 0.02 s, a move of 0.1 becomes 5 units/s. A jump of 6 exceeds the limit, so
      // start and end pose are made equal and the velocity comes out as zero.
      if (glm::distance(fromBt(rb.getInterpolationWorldTransform().getOrigin()), target) > kKinematicTeleportDistance)
        rb.setInterpolationWorldTransform(pose);
      continue;
    }
    // A requested pose takes precedence over a moved transform. A position on its own keeps the
    // rotation Bullet has, and the velocity is left as it was in either case.
    if (body->pendingPosition_ || body->pendingRotation_) {
      Vec3 p = body->pendingPosition_.value_or(fromBt(rb.getWorldTransform().getOrigin()));
      Quat q = body->pendingRotation_.value_or(fromBt(rb.getWorldTransform().getRotation()));
      rb.setWorldTransform(toBt(p, q));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
      body->pendingPosition_.reset();
      body->pendingRotation_.reset();
    } else if (differs(t.position(), body->writtenPosition_) || differs(t.rotation(), body->writtenRotation_)) {
      rb.setWorldTransform(toBt(t.position(), t.rotation()));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
    }
    rb.setGravity(body->useGravity_ ? toBt(gravity_) : btVector3(0, 0, 0));
    rb.setDamping(std::clamp(body->drag_, 0.0f, 1.0f), std::clamp(body->angularDrag_, 0.0f, 1.0f));
    // Accelerations go straight into the velocity, so mass plays no part: 10 units/s² over 0.02 s
    // adds 0.2 units/s. Forces and torques go to Bullet, which takes mass and inertia into
    // account.
    if (body->acceleration_ != Vec3(0.0f)) rb.setLinearVelocity(rb.getLinearVelocity() + toBt(body->acceleration_ * dt));
    if (body->angularAcceleration_ != Vec3(0.0f) && !body->freezeRotation_)
      rb.setAngularVelocity(rb.getAngularVelocity() + toBt(body->angularAcceleration_ * dt));
    if (body->force_ != Vec3(0.0f)) rb.applyCentralForce(toBt(body->force_));
    if (body->torque_ != Vec3(0.0f)) rb.applyTorque(toBt(body->torque_));
    // Each request covers one step; left in place it would be applied again in the next.
    body->force_ = body->torque_ = body->acceleration_ = body->angularAcceleration_ = Vec3(0.0f);
  }
}

void PhysicsWorld::syncAfterStep() {
  for (Rigidbody* body : bodies_) {
    btRigidBody& rb = *body->body_;
    Transform& t = body->transform();
    if (body->kinematic_) {
      if (body->pendingPosition_) t.setPosition(*body->pendingPosition_);
      if (body->pendingRotation_) t.setRotation(*body->pendingRotation_);
      body->pendingPosition_.reset();
      body->pendingRotation_.reset();
      continue;
    }
    btVector3 spin = rb.getAngularVelocity();
    // Applied after the simulation, so it limits the spin the next step starts with.
    if (spin.length() > body->maxAngularVelocity_) rb.setAngularVelocity(spin.normalized() * body->maxAngularVelocity_);
    t.setPosition(fromBt(rb.getWorldTransform().getOrigin()));
    t.setRotation(fromBt(rb.getWorldTransform().getRotation()));
    // Read back from the transform and not from Bullet, so that rounding inside the transform does
    // not look like a move by the game in the next step.
    body->writtenPosition_ = t.position();
    body->writtenRotation_ = t.rotation();
  }
}

// ---- contacts ---------------------------------------------------------------------------

void PhysicsWorld::gatherContacts() {
  contacts_.beginStep();
  Dispatcher& dispatcher = engine_->dispatcher;
  // These pairs carry no contact points. Several overlaps between the same two colliders end up in
  // one entry.
  for (const auto& overlap : dispatcher.overlaps) {
    Collider* c0 = colliderOf(*overlap.a, overlap.childA);
    Collider* c1 = colliderOf(*overlap.b, overlap.childB);
    if (c0 && c1 && c0 != c1) contacts_.touch(c0->id_, c0, c1->id_, c1, true);
  }
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject& o0 = *manifold->getBody0();
    const btCollisionObject& o1 = *manifold->getBody1();
    for (int j = 0; j < manifold->getNumContacts(); ++j) {
      const btManifoldPoint& p = manifold->getContactPoint(j);
      // Looked up for each point, because the child index is stored with the point and not with
      // the manifold.
      Collider* c0 = colliderOf(o0, p.m_index0);
      Collider* c1 = colliderOf(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trigger = c0->trigger_ || c1->trigger_;
      auto& pair = contacts_.touch(c0->id_, c0, c1->id_, c1, trigger);
      if (trigger) continue;
      // Bullet's normal points from body 1 toward body 0.
      Vec3 normal = fromBt(p.m_normalWorldOnB);
      ContactPoint point;
      point.point = (fromBt(p.getPositionWorldOnA()) + fromBt(p.getPositionWorldOnB())) * 0.5f;
      // Points are stored as seen from the pair's a, the collider with the lower id. If that is
      // c1, a normal of (0, 1, 0) toward c0 is stored as (0, -1, 0).
      point.normal = pair.a == c0 ? normal : -normal;
      point.separation = p.getDistance();
      point.thisCollider = pair.a;
      point.otherCollider = pair.b;
      pair.points.push_back(point);
    }
  }
}

void PhysicsWorld::dispatch(const ContactTracker::Event& event) {
  // A hook called for an earlier event, or for the first side of this one, may have removed a
  // collider or ended the pair. Enter and stay need the pair to be active still. An exited pair
  // has already left the active set, so there both ids must still be registered, as deliver()
  // dereferences both colliders.
  auto stillThere = [&] {
    if (event.phase == ContactTracker::Phase::Exit)
      return colliders_.count(event.pair.idA) > 0 && colliders_.count(event.pair.idB) > 0;
    return contacts_.isActive(event.pair);
  };
  if (!stillThere()) return;
  deliver(event.phase, event.pair, true);
  if (!stillThere()) return;
  deliver(event.phase, event.pair, false);
}

void PhysicsWorld::kindChanged(Collider& collider) {
  if (collider.world_ != this) return;
  markDirty(collider);
  // Pairs whose kind the switch changes (a pair is a trigger pair when either side is one).
  int id = collider.id_;
  // The collider already has its new kind while the pair holds the old one. Turning a solid
  // collider into a trigger ends its solid pairs; turning one of two overlapping triggers solid
  // leaves theirs, as the other is still a trigger.
  endPairs([id](const ContactTracker::Pair& p) {
    return (p.idA == id || p.idB == id) && p.trigger != (p.a->isTrigger() || p.b->isTrigger());
  });
}

void PhysicsWorld::endPairs(const std::function<bool(const ContactTracker::Pair&)>& pick) {
  // forget() has dropped the pairs before the first hook runs, so a hook that ends pairs itself
  // does not meet them again.
  for (const auto& pair : contacts_.forget(pick)) {
    deliver(ContactTracker::Phase::Exit, pair, true);
    deliver(ContactTracker::Phase::Exit, pair, false);
  }
}

void PhysicsWorld::deliver(ContactTracker::Phase phase, const ContactTracker::Pair& pair, bool fromA) {
  Collider& self = fromA ? *pair.a : *pair.b;
  Collider& other = fromA ? *pair.b : *pair.a;

  Collision collision;
  if (!pair.trigger) {
    collision.collider = &other;
    collision.rigidbody = other.attached_;
    collision.gameObject = &other.gameObject();
    // A collider without a body counts as at rest: a body falling at (0, -5, 0) onto a static
    // floor sees a relative velocity of (0, 5, 0).
    Vec3 mine = self.attached_ ? self.attached_->velocity() : Vec3(0.0f);
    Vec3 theirs = other.attached_ ? other.attached_->velocity() : Vec3(0.0f);
    collision.relativeVelocity = theirs - mine;
    collision.contacts = pair.points;
    // The stored points take a's side. For b the normals are turned and the colliders swapped, on
    // this collision's copy only.
    if (!fromA)
      for (auto& p : collision.contacts) {
        p.normal = -p.normal;
        std::swap(p.thisCollider, p.otherCollider);
      }
  }

  // The collider's own object hears of it, and so does its body's object.
  GameObject* receivers[2] = {&self.gameObject(), nullptr};
  // The second slot stays null when the collider sits on its body's own object, which would
  // otherwise hear of the event twice.
  if (self.attached_ && &self.attached_->gameObject() != receivers[0]) receivers[1] = &self.attached_->gameObject();
  for (GameObject* receiver : receivers) {
    if (!receiver || receiver->isDestroyed()) continue;
    // Hooks may add components, so the loop walks a copy of the list. Whether a component is
    // enabled is asked just before its call, since an earlier hook may have changed it.
    std::vector<Component*> components;
    for (auto& c : receiver->components()) components.push_back(c.get());
    for (Component* c : components) {
      if (!c->isActiveAndEnabled()) continue;
      switch (phase) {
        case ContactTracker::Phase::Enter:
          pair.trigger ? c->OnTriggerEnter(other) : c->OnCollisionEnter(collision);
          break;
        case ContactTracker::Phase::Stay:
          pair.trigger ? c->OnTriggerStay(other) : c->OnCollisionStay(collision);
          break;
        case ContactTracker::Phase::Exit:
          pair.trigger ? c->OnTriggerExit(other) : c->OnCollisionExit(collision);
          break;
      }
    }
  }
}

// ---- queries ----------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                const QueryFilter& filter) {
  // The direction need not have unit length: (0, -2, 0) with a maxDistance of 10 ends 10 units
  // below the origin. A zero direction is turned away before the division.
  float length = glm::length(direction);
  if (length <= 0.0f || maxDistance <= 0.0f) return std::nullopt;
  // Applies queued changes, so the query finds colliders added or resized since the last step.
  refresh();
  btVector3 from = toBt(origin);
  btVector3 to = toBt(origin + direction / length * maxDistance);
  FilteredQuery<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult> query(from, to,
                                                                                                    filter);
  engine_->world.rayTest(from, to, query);
  return hitOf(query, maxDistance);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, const QueryFilter& filter) {
  float length = glm::length(direction);
  if (length <= 0.0f || maxDistance <= 0.0f || radius <= 0.0f) return std::nullopt;
  refresh();
  btSphereShape sphere(radius);
  // A sphere is the same however it is turned, so both poses use the identity rotation.
  btTransform from = toBt(origin, maths::identity());
  btTransform to = toBt(origin + direction / length * maxDistance, maths::identity());
  FilteredQuery<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult> query(
      from.getOrigin(), to.getOrigin(), filter);
  engine_->world.convexSweepTest(&sphere, from, to, query);
  return hitOf(query, maxDistance);
}

}  // namespace tarrow
