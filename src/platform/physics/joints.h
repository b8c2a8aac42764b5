#pragma once
// Joints between this object's Rigidbody and `connectedBody` (or the world when that is empty).
// They can be made in level data or added at run time; the constraint is built at the start of
// the next physics step and removed with the component (or when it is disabled). Field changes
// after that are applied at the start of every step.
#include <limits>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/field_codec.h"
#include "platform/math/mathf.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct JointState;
class PhysicsWorld;
}  // namespace physics_detail

// Angle limits in degrees.
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
  float bounciness = 0.0f;
  bool operator==(const JointLimits&) const = default;
};

struct SoftJointLimit {
  float limit = 0.0f;  // degrees
  float bounciness = 0.0f;
  bool operator==(const SoftJointLimit&) const = default;
};

struct JointMotor {
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;           // maximum torque
  bool freeSpin = false;
  bool operator==(const JointMotor&) const = default;
};

class Joint : public Component {
 public:
  ~Joint() override;

  Ref<Rigidbody> connectedBody;  // empty: the joint holds the body to a point in the world
  Vector3 anchor{0.0f};          // in this object's local space
  Vector3 axis{1.0f, 0.0f, 0.0f};  // in this object's local space
  // When true the connected anchor is computed when the joint is built, so the joint starts
  // where the bodies are; otherwise `connectedAnchor` (in the connected body's local space, or
  // world space without one) is used.
  bool autoConfigureConnectedAnchor = true;
  Vector3 connectedAnchor{0.0f};
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  bool enableCollision = false;  // whether the two joined bodies still collide

  // The body on this object (null until there is one).
  Rigidbody* body() const;
  // True once the joint broke (it is then removed at the end of the frame).
  bool broken() const { return broken_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class physics_detail::PhysicsWorld;
  physics_detail::JointState* state_ = nullptr;
  bool broken_ = false;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {};

// Rotation about `axis` only, optionally limited and motor-driven.
class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useMotor = false;
  JointMotor motor;
  // Current angle in degrees from the pose the joint was built in.
  float angle() const;
};

// A ball joint with limited twist about `axis` and swing about `swingAxis` and the third axis,
// the usual ragdoll joint.
class CharacterJoint : public Joint {
 public:
  Vector3 swingAxis{0.0f, 1.0f, 0.0f};
  SoftJointLimit lowTwistLimit{-20.0f};
  SoftJointLimit highTwistLimit{70.0f};
  SoftJointLimit swing1Limit{40.0f};
  SoftJointLimit swing2Limit{40.0f};
};

// Pulls the anchors together like a spring once their distance leaves [minDistance, maxDistance].
class SpringJoint : public Joint {
 public:
  float spring = 10.0f;
  float damper = 0.2f;
  float minDistance = 0.0f;
  float maxDistance = 0.0f;
  float tolerance = 0.025f;
  // Distance between the two anchors as of the last step.
  float currentDistance() const { return currentDistance_; }

 private:
  friend class physics_detail::PhysicsWorld;
  float currentDistance_ = 0.0f;
};

// Level data: JointLimits {"min", "max", "bounciness"}; SoftJointLimit {"limit", "bounciness"} or
// a plain number (the limit); JointMotor {"targetVelocity", "force", "freeSpin"}.
template <>
struct FieldCodec<JointLimits> {
  static bool Read(JointLimits& v, const DataValue& j, LoadContext&, std::string& err);
};
template <>
struct FieldCodec<SoftJointLimit> {
  static bool Read(SoftJointLimit& v, const DataValue& j, LoadContext&, std::string& err);
};
template <>
struct FieldCodec<JointMotor> {
  static bool Read(JointMotor& v, const DataValue& j, LoadContext&, std::string& err);
};

}  // namespace engine
