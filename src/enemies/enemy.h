#pragma once
// The stationary gunman: its hips turn toward the player (once the player stands more than 10
// degrees off the gunman's own forward axis), its gun arm follows the player on arm IK, and it
// fires its Weapon whenever a ray from the gun reaches the player, a random 0.6 to 2 s apart. It
// registers with the game manager before its first frame, so a level rewind removes it and puts a
// fresh one at its starting place. While the level rewinds it neither turns nor fires. It has
// no health: it is an enemy actor only so that a bullet removes the whole gunman.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "weapons/damageable.h"

namespace engine {
class FabrikSolver;
class Transform;
}  // namespace engine

namespace game {

class Weapon;

class Enemy : public engine::Component, public EnemyActor {
 public:
  // Level data
  engine::Ref<engine::Transform> hips;      // the bone that turns toward the player
  engine::Ref<Weapon> gun;
  engine::Ref<engine::FabrikSolver> ik;     // the gun arm's solver: its target becomes the player

  static constexpr float kTurnSpeed = 4.0f;     // per second
  static constexpr float kDeadZone = 10.0f;     // degrees off the forward axis that do not turn the hips
  static constexpr float kSightRange = 100.0f;  // metres
  static constexpr float kMinPause = 0.6f;      // seconds between shots, drawn anew every frame in sight
  static constexpr float kMaxPause = 2.0f;

  void Start() override;
  void FixedUpdate() override;

  void ReportToGameManager();
  void ShootLogic();

  engine::Transform* target() const { return target_.get(); }

 private:
  engine::Ref<engine::Transform> target_;
};

}  // namespace game
