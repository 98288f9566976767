#pragma once
// Position, rotation and scale of an object relative to its parent, and the hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Maths.h"

namespace tarrow {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  GameObject* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, else the local pose is.
  void setParent(GameObject* parent, bool worldPositionStays = true);
  const std::vector<GameObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  /// A descendant by relative path "A/B/C" (inactive ones included), or nullptr.
  GameObject* find(std::string_view path) const;
  size_t siblingIndex() const;
  void setAsLastSibling();
  void setAsFirstSibling();

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    moved();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    moved();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    moved();
  }

  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return maths::toEuler(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(maths::fromEuler(degrees)); }
  Vec3 localEulerAngles() const { return maths::toEuler(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(maths::fromEuler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  /// Rotates by Euler degrees about the local axes.
  void rotate(const Vec3& degrees) { setLocalRotation(localRotation_ * maths::fromEuler(degrees)); }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 lossyScale() const;
  /// Grows whenever the world pose (position, rotation or scale) may have changed, by this
  /// transform's own move or by a parent's: a reader that keeps the value can tell later
  /// whether it needs to look again.
  uint64_t poseVersion() const;

 private:
  friend class World;
  /// The local pose or the parent changed: this world pose and every descendant's is stale.
  void moved();
  void markStale();
  /// Brings the cached world pose of a child up to date (parents first).
  void refreshPose() const;

  GameObject& owner_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = maths::identity();
  Vec3 localScale_{1.0f};
  // The world pose of a child, worked out on first use after a move. A stale transform's
  // descendants are all stale too, so marking stops at the first stale one.
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_ = maths::identity();
  mutable Vec3 worldScale_{1.0f};
  mutable bool stale_ = true;
  uint64_t poseVersion_ = 0;
};

}  // namespace tarrow
