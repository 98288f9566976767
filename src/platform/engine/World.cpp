/*
 * Drives objects and components from creation to teardown. A new component is registered by
 * attached, and refresh then compares its wanted state with its current one and calls Awake,
 * OnEnable or OnDisable to close the gap; runStarts follows before any frame hook reaches it.
 * Destruction has two steps: destroy marks and queues, flushDestroyed runs the hooks and frees.
 * Lists are walked while hooks change them, so removals leave null holes that compact closes
 * afterwards, and each entry's stored slot must match its place in the list.
 */
#include "platform/engine/World.h"

#include <algorithm>

#include "platform/engine/Routine.h"
#include "platform/engine/TimerQueue.h"

namespace tarrow {

World::World(App& app, RoutineScheduler& routines, TimerQueue& timers)
    : app_(app), routines_(routines), timers_(timers) {}

// Teardown runs hooks and calls into routines_ and timers_, so both must outlive the world.
World::~World() { destroyAll(); }

GameObject* World::create(std::string name, GameObject* parent, int scene) {
  // A parent's scene overrides the scene argument, so a child starts out in the same scene as its
  // parent.
  auto obj = std::make_unique<GameObject>(*this, std::move(name), parent ? parent->scene() : scene);
  GameObject* raw = obj.get();
  raw->slot_ = objects_.size();
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().setParent(parent, false);
  return raw;
}

namespace {
constexpr size_t kNoSlot = static_cast<size_t>(-1);
}

// A component enters every hook list at first; dropHook takes it out of those it turns out not to
// need.
void World::attached(Component* c) {
  c->slot_ = components_.size();
  components_.push_back(c);
  for (size_t h = 0; h < std::size(hookLists_); ++h) {
    c->hookSlots_[h] = hookLists_[h].size();
    hookLists_[h].push_back(c);
  }
  ++liveComponentCount_;
  refresh(c);
}

// Safe to call repeatedly, since hooks run only when the wanted state differs from the current
// one. Awake runs once in a component's life, on the first refresh that finds its object active,
// even if the component itself is disabled.
void World::refresh(Component* c) {
  if (batchDepth_ > 0) {
    pendingRefresh_.push_back(c);
    return;
  }
  GameObject& go = c->gameObject();
  if (c->destroyed_) return;
  if (go.activeInHierarchy() && !c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed its own component, which must then not be enabled.
    if (c->destroyed_) return;
  }
  bool want = c->enabled_ && c->awoken_ && go.activeInHierarchy() && !c->destroyed_;
  if (want && !c->live_) {
    // Set before the hook, so a nested refresh from inside OnEnable does not enable the component
    // a second time.
    c->live_ = true;
    c->OnEnable();
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.emplace_back(c);
    }
  } else if (!want && c->live_) {
    c->live_ = false;
    routines_.stopAll(c);
    c->OnDisable();
  }
}

void World::endBatch() {
  // Batches nest, and only the outermost close runs the waiting refreshes, in the order they were
  // queued.
  if (--batchDepth_ > 0) return;
  auto pending = std::move(pendingRefresh_);
  pendingRefresh_.clear();
  for (auto* c : pending) refresh(c);
}

void World::activeChanged(GameObject* object) { hierarchyChanged(object); }

void World::hierarchyChanged(GameObject* object) {
  // Recompute activeInHierarchy below this object, then bring components in line.
  std::vector<GameObject*> changed;
  // The flags of the whole subtree are settled, parents before children, before any hook runs, so
  // an OnEnable never sees a half-updated hierarchy.
  auto recompute = [&](auto&& self, GameObject* o) -> void {
    GameObject* parent = o->transform().parent();
    bool active = o->activeSelf_ && (!parent || parent->activeInHierarchy_);
    if (active != o->activeInHierarchy_) {
      o->activeInHierarchy_ = active;
      changed.push_back(o);
    }
    for (auto* child : o->transform().children()) self(self, child);
  };
  recompute(recompute, object);
  for (auto* o : changed) {
    // Components may be added while we iterate: index, don't hold iterators.
    for (size_t i = 0; i < o->components_.size(); ++i) refresh(o->components_[i].get());
  }
}

// The whole subtree is marked at once so that searches testing destroyed_ skip it, but only the
// top object is queued, because its teardown reaches the children. A second call on a marked
// object does nothing.
void World::destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  auto mark = [&](auto&& self, GameObject* o) -> void {
    o->destroyed_ = true;
    for (auto* child : o->transform().children()) self(self, child);
  };
  mark(mark, object);
  doomedObjects_.emplace_back(object);
}

void World::destroy(Component* component) {
  if (!component || component->destroyed_) return;
  doomedComponents_.emplace_back(component);
  component->destroyed_ = true;
}

void World::teardown(Component* c) {
  if (c->live_) {
    c->live_ = false;
    routines_.stopAll(c);
    c->OnDisable();
  }
  // Repeated outside the branch for components that were not live, and for routines that OnDisable
  // itself may have started.
  routines_.stopAll(c);
  timers_.cancelAll(c);
  // A component that never awoke gets no OnDestroy, so the two hooks stay paired.
  if (c->awoken_) c->OnDestroy();
  components_[c->slot_] = nullptr;  // passes over the list skip the hole until compaction
  for (size_t h = 0; h < std::size(hookLists_); ++h)
    if (c->hookSlots_[h] != kNoSlot) hookLists_[h][c->hookSlots_[h]] = nullptr;
  // The list holds raw pointers, which endBatch would otherwise follow to a freed component.
  if (!pendingRefresh_.empty()) std::erase(pendingRefresh_, c);
  --liveComponentCount_;
  needsCompact_ = true;
}

void World::teardown(GameObject* object) {
  // Children go first, so a parent's OnDestroy still sees a consistent world above it.
  while (!object->transform().children().empty()) teardown(object->transform().children().back());
  object->destroyed_ = true;
  for (auto& c : object->components_) {
    c->destroyed_ = true;
    teardown(c.get());
  }
  object->components_.clear();
  // Leaving the parent's list is also what lets the child loop in the parent's teardown come to an
  // end.
  if (GameObject* parent = object->transform().parent()) std::erase(parent->transform().children_, object);
  object->transform().parent_ = nullptr;
  object->transform().moved();
  // Frees the object, so nothing may use it after this line.
  objects_[object->slot_].reset();
  needsCompact_ = true;
}

void World::destroyImmediate(GameObject* object) {
  if (!object) return;
  destroy(object);
  teardown(object);
}

void World::flushDestroyed() {
  // The lists hold weak references: an entry whose target went with an earlier teardown
  // (a component of a destroyed object, a child of a destroyed parent) reads empty.
  while (!doomedComponents_.empty() || !doomedObjects_.empty()) {
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      GameObject& go = c->gameObject();
      teardown(c);
      // Looked up only after teardown, since OnDisable or OnDestroy may have added components and
      // moved the vector's storage. Erasing the entry frees the component.
      auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](auto& p) { return p.get() == c; });
      if (it != go.components_.end()) go.components_.erase(it);
    }
    auto objs = std::move(doomedObjects_);
    doomedObjects_.clear();
    for (auto& ref : objs)
      if (GameObject* o = ref.get()) teardown(o);
  }
  if (needsCompact_) compact();
}

// Returns a snapshot without holes, so callers can loop over it while objects_ grows.
std::vector<GameObject*> World::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o) out.push_back(o.get());
  return out;
}

void World::destroyScene(int scene) {
  // Marking the roots is enough, as children go with them. Nothing is freed during the loop, so
  // the pointers in the snapshot stay valid until the flush, which also takes anything queued
  // earlier.
  for (GameObject* o : objects())
    if (o->scene() == scene && !o->transform().parent()) destroy(o);
  flushDestroyed();
}

void World::destroyAll() {
  for (GameObject* o : objects())
    if (!o->transform().parent()) destroy(o);
  flushDestroyed();
}

void World::compact() {
  // Only between passes: hooks never run while the lists are renumbered.
  std::erase(components_, nullptr);
  // Teardown and dropHook write through these slots, so a stale number would blank another
  // component's entry. With a hole at 1, the entry in slot 2 moves to slot 1.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
  for (size_t h = 0; h < std::size(hookLists_); ++h) {
    auto& list = hookLists_[h];
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->hookSlots_[h] = i;
  }
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
  needsCompact_ = false;
}

void World::moveToScene(GameObject* object, int scene) {
  auto apply = [&](auto&& self, GameObject* o) -> void {
    o->scene_ = scene;
    for (auto* child : o->transform().children()) self(self, child);
  };
  apply(apply, object);
}

// Components queued by a Start wait for the next call. One that is disabled by now loses its place
// here, and refresh queues it again when it is next enabled.
void World::runStarts() {
  auto pending = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& ref : pending) {
    Component* c = ref.get();  // empty when destroyed before its first frame
    if (!c) continue;
    c->startQueued_ = false;
    if (c->live_ && !c->started_ && !c->destroyed_) {
      c->started_ = true;
      c->Start();
    }
  }
}

void World::dropHook(Component* c, size_t hook) {
  size_t& slot = c->hookSlots_[hook];
  if (slot == kNoSlot) return;
  // Nulled rather than erased, because a pass over this very list may be running and erasing would
  // shift the entries after it.
  hookLists_[hook][slot] = nullptr;
  slot = kNoSlot;
  needsCompact_ = true;
}

// Walks by index because a hook may add components and reallocate the list. Requiring started_
// guarantees that Start comes before the first frame hook.
template <class F>
void World::forEachLive(std::vector<Component*>& list, F&& hook) {
  // Components created during the pass wait for the next one; destroyed ones are nulled.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c && c->live_ && c->started_) hook(c);
  }
}

void World::runFixedUpdate() { forEachLive(hookLists_[kFixedUpdateHook], [](Component* c) { c->FixedUpdate(); }); }
void World::runUpdate() { forEachLive(hookLists_[kUpdateHook], [](Component* c) { c->Update(); }); }
void World::runLateUpdate() { forEachLive(hookLists_[kLateUpdateHook], [](Component* c) { c->LateUpdate(); }); }
void World::broadcastFocus(bool focused) {
  forEachLive(components_, [&](Component* c) { c->OnApplicationFocus(focused); });
}

GameObject* World::find(std::string_view path) const {
  // "Name" or "A/B/C" (an active object named A, then its children); "/A/B" starts at a root.
  bool rootOnly = !path.empty() && path.front() == '/';
  if (rootOnly) path.remove_prefix(1);
  std::string_view head = path, rest;
  if (auto slash = path.find('/'); slash != std::string_view::npos) {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
  // Every active object with the right name is tried in creation order, so "A/B" can succeed
  // through a later A.
  for (auto& owned : objects_) {
    GameObject* o = owned.get();
    if (!o || o->destroyed_ || !o->activeInHierarchy() || o->name() != head) continue;
    if (rootOnly && o->transform().parent()) continue;
    if (rest.empty()) return o;
    GameObject* hit = o->find(rest);
    // An active head does not make the hit active, as it may be switched off itself or sit below
    // an inactive child.
    if (hit && hit->activeInHierarchy()) return hit;
  }
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy() && o->compareTag(tag)) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy() && o->compareTag(tag)) out.push_back(o.get());
  return out;
}

}  // namespace tarrow
