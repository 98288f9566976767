#pragma once
// A behaviour attached to a GameObject. The engine calls its hooks at fixed moments:
// Awake (creation, once the object is active), OnEnable, Start (before its first frame),
// FixedUpdate (every 0.02 s physics step), Update, LateUpdate, trigger and contact
// hooks, OnApplicationFocus, OnDisable and OnDestroy. A disabled component, or one on an
// inactive object, gets no calls.
#include <functional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace tarrow {

class App;
class GameObject;
class Transform;
class Collider;   // platform/physics
struct Collision; // platform/physics

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  App& app() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled, on an object active in the hierarchy, and awake.
  bool isActiveAndEnabled() const { return live_; }
  bool isDestroyed() const { return destroyed_; }

  template <class T>
  T* getComponent() const;

  // ---- timers by operation name (game seconds). They survive disabling; only
  // cancelInvoke or the component's destruction stops them.
  void invoke(const std::string& name, double delay, std::function<void()> fn);
  void invokeRepeating(const std::string& name, double delay, double period, std::function<void()> fn);
  void cancelInvoke(const std::string& name);
  void cancelInvoke();
  bool isInvoking(const std::string& name) const;

  // ---- routines, dropped when the component is disabled or destroyed.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(const RoutineHandle& handle);
  void stopAllRoutines();

  // ---- hooks (called by the engine only)
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The frame hooks below do nothing here; the first call of one tells the world that this
  // component has no such hook, so later frames pass it by. An override never calls them.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionStay(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnApplicationFocus(bool focused) {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;       // OnEnable called and not yet undone by OnDisable
  bool destroyed_ = false;  // marked for destruction
  bool startQueued_ = false;
  size_t slot_ = 0;  // index in the world's component list
  size_t hookSlots_[3] = {0, 0, 0};  // index in each of the world's frame-hook lists
};

}  // namespace tarrow

#include "platform/engine/GameObject.h"
