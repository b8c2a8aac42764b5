#pragma once
// A simulated body. Its colliders are those on its object and on child objects that have no
// Rigidbody of their own. After each physics step the body's pose is written to its transform
// (with interpolation, a blend of the last two steps is shown between frames' steps); writing the
// transform (or a parent's) teleports the body, keeping its velocity.
//
// The public fields are level data and may be changed at any time; they are applied at the start
// of the next physics step (a kinematic switch keeps the pose). Velocities, forces and poses go
// through the methods below and act as documented on each.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/math/mathf.h"
#include "platform/physics/bounds.h"

namespace engine {

namespace physics_detail {
struct BodyState;
class PhysicsWorld;
}  // namespace physics_detail

// Force and Acceleration act over the next step (Acceleration ignores the mass); Impulse and
// VelocityChange are held and added to the velocity when the next step begins (VelocityChange
// ignores the mass). Reading the velocity in between returns the velocity before them.
enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// None: the transform shows the pose of the last step. Interpolate: between steps it shows the
// blend of the last two steps' poses (a step behind, but moving every frame). Extrapolate acts as
// Interpolate (guessing ahead overshoots at every wall and landing).
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Discrete still sweeps bodies that move more than half their size in one step, so small fast
// bodies never tunnel; the continuous modes sweep from a quarter of their size on.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

// Freeze flags for `Rigidbody::constraints` (world axes), combinable with |.
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 2;
  static constexpr int FreezePositionY = 4;
  static constexpr int FreezePositionZ = 8;
  static constexpr int FreezeRotationX = 16;
  static constexpr int FreezeRotationY = 32;
  static constexpr int FreezeRotationZ = 64;
  static constexpr int FreezePosition = 14;
  static constexpr int FreezeRotation = 112;
  static constexpr int FreezeAll = 126;
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  // Level data (applied at the start of every step).
  float mass = 1.0f;
  float drag = 0.0f;          // v <- v * max(0, 1 - drag * dt) each step
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;   // moved only by its transform and MovePosition/MoveRotation
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  bool freezeRotation = false;     // no rotation from contacts, torques or joints
  float maxAngularVelocity = 7.0f; // rad/s
  int constraints = RigidbodyConstraints::None;

  // Velocity at the centre of mass, as of the last step plus direct writes since.
  Vector3 velocity() const;
  // Replaces the velocity now; impulses still pending are added on top when the step begins.
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s, world axes
  void SetAngularVelocity(const Vector3& w);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force plus the torque it makes about the centre of mass.
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

  // Kinematic bodies glide there during the next step (touching bodies get pushed and carried);
  // dynamic bodies are placed there when the next step begins.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  // The body's simulated pose: the object's world pose, except while an interpolated body's
  // transform shows a blend between steps. Setting it teleports the body and its transform now.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);

  // Centre of mass in the object's local space: by default the volume-weighted centre of the
  // colliders; SetCenterOfMass fixes it until ResetCenterOfMass.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Velocity of a world point moving with the body.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  // Union of the world bounds of the body's colliders (a point at the position without any).
  Bounds worldBounds() const;

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::PhysicsWorld;
  physics_detail::BodyState* state_ = nullptr;
};

}  // namespace engine
