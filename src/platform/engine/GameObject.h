/*
 * Stores an object's components and finds them by type on the object, down its children or up its
 * parents. addComponent constructs a component and hands it to attach, which takes ownership and
 * reports it to the world. Lookups use dynamic_cast, so asking for a base class also finds derived
 * components, and those marked destroyed are skipped. The downward searches share visit and differ
 * only in their callback.
 */
#pragma once
// An object in a scene: name, tag, active flag, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace tarrow {

class App;
class Component;
class World;

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name, int scene);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool isDestroyed() const { return destroyed_; }
  /// The scene that owns it; kSceneless objects live as long as the App.
  int scene() const { return scene_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  App& app() const;
  World& world() const { return world_; }
  /// Child by relative path, inactive ones included.
  GameObject* find(std::string_view path) const { return transform_.find(path); }

  template <class T, class... Args>
  T* addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  /// Depth-first over this object and its descendants.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  // Unlike the typed lookups, this list can include components already marked destroyed.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  Component* attach(std::unique_ptr<Component> c);
  template <class T, class F>
  void visit(bool includeInactive, F&& f) const;

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  // Stored separately from activeSelf_: setActive writes only that flag and then notifies the
  // world.
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  int scene_;
  size_t slot_ = 0;  // index in the world's object list
  Transform transform_;
  // Declared after transform_, so components are destroyed first and the transform still exists
  // while their destructors run.
  std::vector<std::unique_ptr<Component>> components_;
};

// The constructor of T runs before attach, so owner_ is still null inside it; work that needs the
// object or world belongs in a hook. The returned pointer stays owned by this object.
template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  attach(std::move(c));
  return raw;
}

// Returns the first match in order of attachment, or null. Disabled components count as matches.
template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
  return out;
}

// Visits this object's components before its children. When f returns false, the rest of this
// object and its whole subtree are skipped, but the parent's loop still goes on to the siblings.
// An inactive object likewise cuts off its subtree unless includeInactive is set.
template <class T, class F>
void GameObject::visit(bool includeInactive, F&& f) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed())
      if (!f(t)) return;
  for (auto* child : transform_.children()) child->visit<T>(includeInactive, f);
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  visit<T>(includeInactive, [&](T* t) {
    // Returning false ends only one branch, so a sibling can still call in; the test keeps the
    // first match.
    if (!found) found = t;
    return false;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  visit<T>(includeInactive, [&](T* t) {
    out.push_back(t);
    return true;
  });
  return out;
}

// The search starts at this object, so its own component wins over a parent's. Active state is
// ignored.
template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->transform_.parent())
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

// Defined here because the body needs the complete GameObject type.
template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace tarrow
