#pragma once
// A player's character in the physics world: a standing capsule (origin at the feet) with a
// body that never tips over. It runs, jumps, dashes and flies the jet pack as its brain asks,
// holds still on ground no steeper than its slope limit and slides on anything steeper, rides
// moving platforms, and keeps what pushes it (a velocity set on its body carries it until
// ground friction wins). The game can also place, move and stop it directly.
#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {

class CapsuleCollider;
class Rigidbody;

class CharacterActor : public Component {
 public:
  // ---- shape and tuning (world units, seconds, degrees); shape values apply at creation
  float radius = 0.4f;
  float height = 1.8f;
  float walkSpeed = 6.0f;             ///< units/s at full stick
  float groundAcceleration = 40.0f;   ///< units/s² toward the wanted speed on stable ground
  float airAcceleration = 12.0f;      ///< units/s², only while the stick is pushed
  float jumpSpeed = 7.0f;             ///< units/s upward
  float dashSpeed = 15.0f;            ///< units/s along the facing direction
  float dashSeconds = 0.2f;
  float dashCooldownSeconds = 0.4f;
  float jetPackAcceleration = 20.0f;  ///< units/s² upward, gravity still pulls
  float jetPackMaxRiseSpeed = 5.0f;
  float turnSpeed = 720.0f;           ///< degrees/s toward the moving direction

  /// Airborne flag: raised on every physics step in which the actor is not grounded. The
  /// actor never lowers it; the game clears it when it has handled the landing.
  bool noAr = false;

  // ---- ground
  bool isGrounded() const { return grounded_; }
  /// Grounded on a surface no steeper than the slope limit.
  bool isStable() const { return stable_; }
  Vec3 groundNormal() const { return groundNormal_; }
  float slopeLimit() const { return slopeLimit_; }
  /// Degrees from horizontal; 0 makes every slope slide.
  void setSlopeLimit(float degrees) { slopeLimit_ = degrees; }

  // ---- placing and moving
  /// Puts the character there at once and stops it (a respawn must not carry the fall).
  void teleport(const Vec3& position);
  void teleport(const Vec3& position, const Quat& rotation);
  /// Takes the character there during the next physics step.
  void move(const Vec3& position);
  /// Places the character at once, keeping its velocity.
  void setPosition(const Vec3& position);
  Vec3 position() const;
  Vec3 velocity() const;
  void setVelocity(const Vec3& velocity);
  /// The horizontal part of the velocity.
  Vec3 planarVelocity() const;
  /// Replaces the horizontal part, keeping the vertical one.
  void setPlanarVelocity(const Vec3& velocity);

  // ---- what the brain asks for
  void setMoveDirection(const Vec3& direction);  ///< world, ground plane, length ≤ 1
  Vec3 moveDirection() const { return move_; }
  void requestJump();
  void requestDash();
  void setJetPack(bool on) { jetPack_ = on; }
  bool isDashing() const { return stepTime_ < dashUntil_; }

  /// The body and capsule it owns (made on first use when the object has none).
  Rigidbody* body() const { return body_; }
  CapsuleCollider* capsule() const { return capsule_; }

 protected:
  void Awake() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  static constexpr float kFlatTolerance = 0.5f;     // degrees of normal noise still "flat"
  static constexpr float kMinGroundNormalY = 0.05f; // steeper contacts are walls
  static constexpr float kStickSpeed = 0.5f;        // units/s pressed into stable ground
  static constexpr float kGroundSkin = 0.05f;       // units below the feet still count as ground
  static constexpr float kProbeShrink = 0.9f;       // the ground probe is this much of the capsule's width
  static constexpr float kLeaveGroundSpeed = 0.5f;  // units/s away from the ground: thrown off
  static constexpr double kCoyoteSeconds = 0.1;     // a jump still counts after leaving an edge
  static constexpr double kRequestSeconds = 0.15;   // a jump or dash waits this long to happen
  static constexpr double kJumpGroundIgnore = 0.1;  // the floor just left is not ground

  /// Finds or makes the body and capsule (also before Awake, for builders that place first).
  void ensureParts();
  void updateGround();
  void turnToward(const Vec3& direction, float dt);
  void forgetGround();

  float slopeLimit_ = 55.0f;
  Rigidbody* body_ = nullptr;
  CapsuleCollider* capsule_ = nullptr;

  bool grounded_ = false;
  bool stable_ = false;
  Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
  Vec3 groundVelocity_{0.0f};

  Vec3 move_{0.0f};
  bool jetPack_ = false;
  double stepTime_ = 0.0;  // seconds of physics steps this actor has run
  double jumpRequestedAt_ = -1.0;
  double dashRequestedAt_ = -1.0;
  double lastStableAt_ = -1.0;
  double ignoreGroundUntil_ = 0.0;
  double dashUntil_ = 0.0;
  double dashReadyAt_ = 0.0;
  Vec3 dashDirection_{0.0f, 0.0f, 1.0f};
};

}  // namespace tarrow
