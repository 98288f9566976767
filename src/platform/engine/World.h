#pragma once
// Owns every GameObject and Component of one App and runs their lifecycle: awakening,
// enabling, starting, the per-frame hooks in creation order, and deferred destruction.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace tarrow {

class App;
class RoutineScheduler;
class TimerQueue;

constexpr int kSceneless = -1;  ///< scene id of objects that survive scene loads

class World {
 public:
  World(App& app, RoutineScheduler& routines, TimerQueue& timers);
  ~World();

  App& app() const { return app_; }
  RoutineScheduler& routines() const { return routines_; }
  TimerQueue& timers() const { return timers_; }

  GameObject* create(std::string name, GameObject* parent, int scene);
  /// Marks for destruction at the end of the frame (OnDisable, OnDestroy, then gone).
  void destroy(GameObject* object);
  void destroy(Component* component);
  /// Tears down at once; not for use from a hook of the object itself.
  void destroyImmediate(GameObject* object);
  void destroyScene(int scene);
  void destroyAll();
  /// Runs the teardown of everything marked for destruction.
  void flushDestroyed();

  /// While a batch is open, Awake/OnEnable of new components wait until it closes, so a
  /// scene or prefab builder can wire references before any component runs.
  void beginBatch() { ++batchDepth_; }
  void endBatch();

  void runStarts();
  void runFixedUpdate();
  void runUpdate();
  void runLateUpdate();
  void broadcastFocus(bool focused);

  GameObject* find(std::string_view pathOrName) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// Every object, in creation order.
  std::vector<GameObject*> objects() const;
  template <class T>
  T* findObjectOfType() const;
  /// Components of type T that are live; with includeInactive also those that are disabled
  /// or on inactive objects. Like every search, it finds what is destroyed later in the frame.
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  void moveToScene(GameObject* object, int scene);
  size_t componentCount() const { return liveComponentCount_; }

  // Called by GameObject/Component.
  static constexpr size_t kFixedUpdateHook = 0, kUpdateHook = 1, kLateUpdateHook = 2;
  /// The component has no such frame hook (it reached the engine's empty one).
  void dropHook(Component* c, size_t hook);
  void attached(Component* c);
  void refresh(Component* c);
  void activeChanged(GameObject* object);
  void hierarchyChanged(GameObject* object);

 private:
  template <class F>
  void forEachLive(std::vector<Component*>& list, F&& hook);
  void teardown(GameObject* object);
  void teardown(Component* c);
  void compact();

  App& app_;
  RoutineScheduler& routines_;
  TimerQueue& timers_;
  // Creation order. Destruction leaves a hole (each entry knows its slot) that compaction
  // closes at the end of the frame, so tearing down many objects stays linear.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  // Per frame hook, the components that may have it, in creation order (holes as above).
  std::vector<Component*> hookLists_[3];
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Component*> pendingRefresh_;
  std::vector<Ref<GameObject>> doomedObjects_;
  std::vector<Ref<Component>> doomedComponents_;
  int batchDepth_ = 0;
  bool needsCompact_ = false;
  size_t liveComponentCount_ = 0;
};

template <class T>
T* World::findObjectOfType() const {
  for (auto* c : components_)
    if (c && c->isActiveAndEnabled())
      if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto* c : components_)
    if (c && (includeInactive || c->isActiveAndEnabled()))
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

}  // namespace tarrow
