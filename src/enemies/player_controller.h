#pragma once
// What a ragdoll enemy decides each physics step while it stands: where to walk (closing in to a
// fighting distance and backing off when crowded), which way to face, and when to attack. Melee
// enemies swing once in reach; archers loose an arrow whose arc passes through the player. An
// attack waits for a readiness flag that comes back after a random rest, never in the enemy's
// first second. The distances and pace are level data (see docs/enemies.md).
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"
#include "platform/math/mathf.h"

namespace engine {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class Player;
class RandomSfx;
class RigidEnemy;

class PlayerController : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::Transform> target;           // what it chases: the player's body from the first frame
  engine::Ref<engine::Rigidbody> weapon;           // the melee weapon's body
  std::vector<engine::Ref<engine::Rigidbody>> armsRb;  // lifted by LiftArms
  engine::Ref<engine::Rigidbody> rootRb;
  engine::Ref<engine::Rigidbody> torsoRb;          // braces against the attack hold
  float distance = 5.5f;                           // attack range, metres
  bool archer = false;                             // shoots arrows instead of swinging
  engine::Ref<engine::Transform> bow;              // arrow spawn point
  std::shared_ptr<engine::Template> arrow;         // the arrow (with a rigid body)
  engine::Ref<RandomSfx> sfx;                      // attack sound
  float attackHoldForce = 0.0f;                    // pull after a swing; 0 or less: none
  float attackHoldLength = 0.0f;                   // seconds
  float LaunchAngle = 45.0f;                       // degrees, drawn again at every shot
  // Distance the body keeps from its target (root to target, metres): closer, it backs off;
  // farther, it closes in.
  float keepDistance = 4.3f;
  // The swing's one-step push on `weapon`, newtons along the line to the target.
  float swingForce = 3000.0f;
  // Seconds of warning before each swing: the attack sounds and the arms rise (LiftArms every
  // step), then the swing lands. 0 swings at once, the sound with it. A target that leaves the
  // attack range, or a fall, calls the wind-up off.
  float windUp = 0.0f;
  engine::Ref<engine::GameObject> windUpMark;  // shown while winding up (a glow on the enemy), optional
  static constexpr float kOutOfWorldY = -50.0f;
  static constexpr int kOutOfWorldDamage = 2000;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  void SetTarget(engine::Transform* t) { target = t; }
  void SetSpeed(int s);
  void LiftArms();
  void Attack(engine::Vector3 dir);
  void Launch();
  void AttackLogic();
  void MoveLogic(engine::Vector3 moveDir, float distanceFromTarget);
  void GetReadyToAttack() { readyToAttack_ = true; }
  void StopAttacking() { attacking_ = false; }

  bool readyToAttack() const { return readyToAttack_; }
  bool windingUp() const { return windUpLeft_ >= 0.0f; }
  bool attacking() const { return attacking_; }
  int swingCount() const { return swingCount_; }  // swings started since the enemy was made
  // The arrow of the last shot (empty once it is gone).
  engine::GameObject* lastArrow() const { return lastArrow_.get(); }

  // The horizontal launch speed at which a body thrown at `angleDeg` above the horizontal from a
  // point passes through one `horizontal` metres away and `rise` metres higher, under vertical
  // gravity `g` (negative). 0 when no such throw exists (the target lies above the arc, or the
  // numbers give no finite speed).
  static float BallisticSpeed(float horizontal, float rise, float angleDeg, float g);

 private:
  engine::Ref<Player> player_;
  engine::Ref<RigidEnemy> ikController_;
  engine::Ref<engine::GameObject> lastArrow_;
  bool attacking_ = false;
  float windUpLeft_ = -1.0f;  // seconds to the swing while winding up; below 0 when not
  void SetWindUp(float left);
  int swingCount_ = 0;
  bool readyToAttack_ = true;
};

}  // namespace game
