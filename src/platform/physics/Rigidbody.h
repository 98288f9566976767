#pragma once
// Makes an object move under physics. A dynamic body (the default) is moved by gravity,
// forces and contacts, and its transform follows it. A kinematic body is moved by its
// transform or by movePosition/moveRotation; it pushes dynamic bodies and is not pushed.
// An object with colliders but no Rigidbody is static. The colliders on the object and
// below it (down to the next Rigidbody) make up the body's shape; its centre of mass is the
// object's origin.
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/physics/ForceMode.h"

class btRigidBody;
class btCompoundShape;

namespace tarrow {

class Collider;
class PhysicsWorld;

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // ---- settings
  float mass() const { return mass_; }  ///< kilograms, above 0
  void setMass(float kilograms);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use) { useGravity_ = use; }
  /// Linear and angular damping, per second.
  float drag() const { return drag_; }
  void setDrag(float drag) { drag_ = drag; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag) { angularDrag_ = drag; }
  /// Radians per second; the spin is clamped to it after every step.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond) { maxAngularVelocity_ = radiansPerSecond; }
  /// Contacts and torques never turn the body (characters keep standing).
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze);

  // ---- state
  Vec3 velocity() const;  ///< units/s
  void setVelocity(const Vec3& velocity);
  Vec3 angularVelocity() const;  ///< radians/s, world axes
  void setAngularVelocity(const Vec3& velocity);
  Vec3 position() const;
  Quat rotation() const;
  /// Places body and transform at once, keeping the velocity.
  void setPosition(const Vec3& position);
  void setRotation(const Quat& rotation);
  void teleport(const Vec3& position, const Quat& rotation);
  /// Moves to the pose during the next physics step (a kinematic body gains the velocity
  /// that takes it there, so what it carries moves along).
  void movePosition(const Vec3& position) { pendingPosition_ = position; }
  void moveRotation(const Quat& rotation) { pendingRotation_ = glm::normalize(rotation); }

  // ---- forces (ignored by kinematic bodies)
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Torque given in the body's own axes.
  void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  bool freezeRotation_ = false;

  // State kept while the body is not in a world yet; forces wait for the next step.
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  Vec3 force_{0.0f};                // newtons, applied at the next step
  Vec3 torque_{0.0f};
  Vec3 acceleration_{0.0f};         // units/s², applied at the next step
  Vec3 angularAcceleration_{0.0f};
  std::optional<Vec3> pendingPosition_;
  std::optional<Quat> pendingRotation_;

  // Physics world bookkeeping, owned by PhysicsWorld.
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<Collider*> parts_;  // solid colliders, in the compound's child order
  Vec3 writtenPosition_{0.0f};    // the pose last written to the transform
  Quat writtenRotation_ = maths::identity();
  bool dirty_ = false;
};

}  // namespace tarrow
