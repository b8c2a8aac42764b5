#pragma once
// Keeps an active-ragdoll enemy upright by forces alone. Every fixed step it measures how
// high the root bone is above the ground and how far the body leans, pushes the root up like
// a spring on its legs, applies an upright couple between head and torso, and sorts the body
// into one of the EnemyState states. While it stands the leg bones are kinematic and follow
// their IK solvers (IkEnemy); while it is down the legs are a physical ragdoll. It also
// carries the body-level actions the chase uses (MoveBody, RotateBody) and the body's death.
#include <vector>

#include "enemies/enemy_state.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class IkEnemy;

class RigidEnemy : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::Transform> root;   // pelvis: its body is the main body
  engine::Ref<engine::Transform> head;   // optional
  engine::Ref<engine::Transform> torso;  // optional
  EnemyState state = EnemyState::recovering;
  engine::Ref<IkEnemy> ik;               // found at start
  bool minOneGrounded = false;           // a foot touched ground in this step
  float legPushForce = 0.55f;            // constant leg push, in multiples of the weight W
  float groundCheckRadius = 0.2f;
  float moveLegsWithSpeedScale = 0.25f;
  float moveSpeed = 10.0f;               // MoveBody acceleration, m/s^2
  float maxRotationForce = 0.05f;        // turning gain while active or recovering
  float recoverTime = 2.0f;
  float recoveryForce = 0.3f;            // lift while recovering, in multiples of W
  float tumbleAngle = 30.0f;
  float fallAngle = 70.0f;
  float getupMagT = 0.2f;
  float getupAng = 15.0f;
  bool recovering = false;               // concussed and not yet steady again

  void Start() override;
  void FixedUpdate() override;

  void UpdateState(EnemyState s);
  void ConfigureRb(float drag, float angularDrag, float rotation, float stabilize);
  void Concuss();
  void GetUp();
  void RecoveryCooldown();
  void ConfigureLegs(bool makeRagdoll);
  void CaluclateForce();
  void DisableSelfCollision(bool ignore);
  float RootHeight();
  void StabilizingBody();
  void MoveBody(engine::Vector3 dir);
  void RotateBody(engine::Vector3 dir);
  engine::Vector3 GetVelocity() const;
  void KillRigidEnemy();

  // Read-outs for tools and tests.
  float weight() const { return force_; }
  float rotationForce() const { return rotationForce_; }
  float stabilizeForce() const { return stabilizeForce_; }
  bool legsRagdoll() const { return ragdoll_; }
  engine::Rigidbody* rootBody() const { return rb_.get(); }
  engine::Rigidbody* headBody() const { return headRb_.get(); }
  engine::Rigidbody* torsoBody() const { return torsoRb_.get(); }
  // The lean of the root from the vertical, degrees (0 when there is no root).
  float Lean() const;

 private:
  float H() const;  // rest height of the root above the ground (IkEnemy.heightAboveGround)
  int GroundMask() const;

  engine::Ref<engine::Rigidbody> rb_;
  engine::Ref<engine::Rigidbody> headRb_;
  engine::Ref<engine::Rigidbody> torsoRb_;
  float force_ = 0.0f;
  std::vector<engine::Ref<engine::Transform>> groundChecks_;
  int nLegs_ = 0;
  float rotationForce_ = 0.01f;
  float stabilizeForce_ = 1.0f;
  bool ragdoll_ = false;
};

}  // namespace game
