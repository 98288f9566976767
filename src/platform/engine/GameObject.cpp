/*
 * Updates an object's active flag and component list, then tells its world about each change.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/World.h"

namespace tarrow {

GameObject::GameObject(World& world, std::string name, int scene)
    : world_(world), name_(std::move(name)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

App& GameObject::app() const { return world_.app(); }

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.activeChanged(this);
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner must be set before the world hears of the component, whose accessors all go through
  // it.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  world_.attached(raw);
  return raw;
}

}  // namespace tarrow
