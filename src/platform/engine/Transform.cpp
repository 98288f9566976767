/*
 * Keeps the parent and child links of objects and converts between local and world poses. The
 * local pose is the truth; a child's world pose is a cache that moves mark stale and the world
 * getters rebuild on demand, while a root answers straight from its local values. Changes to the
 * pose or the parent must go through moved, or descendants would keep serving old world poses.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace tarrow {

void Transform::setParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == &owner_) return;
  for (GameObject* p = parent; p; p = p->transform().parent_)
    if (p == &owner_) return;  // would make a cycle
  // Read before the link changes, because both getters work through the current parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  if (parent_) std::erase(parent_->transform().children_, &owner_);
  parent_ = parent;
  moved();
  if (parent_) {
    parent_->transform().children_.push_back(&owner_);
    if (parent_->scene() != owner_.scene()) owner_.world().moveToScene(&owner_, parent_->scene());
  }
  // Only position and rotation are restored; the world scale still follows the new parent.
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
  }
  owner_.world().hierarchyChanged(&owner_);
}

// Each child with a matching name is tried in turn, so "A/B" goes on to a second A when the first
// has no B.
GameObject* Transform::find(std::string_view path) const {
  std::string_view head = path, rest;
  if (auto slash = path.find('/'); slash != std::string_view::npos) {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
  for (auto* c : children_) {
    if (c->isDestroyed() || c->name() != head) continue;
    if (rest.empty()) return c;
    if (auto* hit = c->transform().find(rest)) return hit;
  }
  return nullptr;
}

size_t Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->transform().children_;
  return static_cast<size_t>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

void Transform::setAsLastSibling() {
  if (!parent_) return;
  auto& sib = parent_->transform().children_;
  std::erase(sib, &owner_);
  sib.push_back(&owner_);
}

void Transform::setAsFirstSibling() {
  if (!parent_) return;
  auto& sib = parent_->transform().children_;
  std::erase(sib, &owner_);
  sib.insert(sib.begin(), &owner_);
}

// Unlike markStale, this does not stop when already stale: a root's flag is never cleared, yet its
// children may hold fresh caches that must be invalidated.
void Transform::moved() {
  ++poseVersion_;
  stale_ = true;
  for (GameObject* child : children_) child->transform().markStale();
}

void Transform::markStale() {
  if (stale_) return;
  stale_ = true;
  ++poseVersion_;
  for (GameObject* child : children_) child->transform().markStale();
}

// The parent's getters refresh the parent first if it is stale, so the work climbs to the nearest
// fresh ancestor or the root.
void Transform::refreshPose() const {
  const Transform& parent = parent_->transform();
  worldScale_ = parent.lossyScale() * localScale_;
  worldRotation_ = glm::normalize(parent.rotation() * localRotation_);
  worldPosition_ = parent.transformPoint(localPosition_);
  stale_ = false;
}

uint64_t Transform::poseVersion() const {
  // Clearing the flag lets the next parent move raise the version again; a transform left stale
  // would be skipped by markStale and the reader would miss that move.
  if (parent_ && stale_) refreshPose();
  return poseVersion_;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  if (stale_) refreshPose();
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (stale_) refreshPose();
  return worldRotation_;
}

void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->transform().inverseTransformPoint(p) : p;
  moved();
}

void Transform::setRotation(const Quat& q) {
  // World rotation is parent times local, so the local one is the parent's inverse times q.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->transform().rotation()) * q) : glm::normalize(q);
  moved();
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  if (stale_) refreshPose();
  return worldScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  return position() + rotation() * (lossyScale() * local);
}

// Undoes transformPoint in reverse order. Unrotated, with position 10 and scale 2 on x, world 16
// gives (16 - 10) / 2 = 3. An axis with zero scale yields 0 instead of a division by zero.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  Vec3 s = lossyScale();
  Vec3 local = glm::inverse(rotation()) * (world - position());
  return Vec3(s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0);
}

}  // namespace tarrow
