#pragma once
// On a melee enemy's weapon: hurts the player when the weapon strikes at 10 m/s or more, then
// rests for half a second. A strike the player blocks with the sword while facing the attacker
// (within 50 degrees of the player's facing) still shakes the camera and starts the rest, but
// only throws sparks and flashes the screen. The enemy's death removes it.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"

namespace engine {
class Transform;
struct Collision;
}  // namespace engine

namespace game {

class DamagePlayer : public engine::Component {
 public:
  // Level data
  int damage = 40;                              // per strike
  std::shared_ptr<engine::Template> blood;      // at the contact point
  std::shared_ptr<engine::Template> swordHit;   // sparks of a blocked strike
  engine::Ref<engine::Transform> swordTip;      // where the sparks appear
  engine::Ref<engine::Transform> enemyTorso;    // the attacker, for the block test

  static constexpr float kMinSpeed = 10.0f;     // relative speed of a strike that hurts, m/s
  static constexpr float kRestTime = 0.5f;
  // A blocking player is safe from an attacker whose direction to the player makes more than
  // this angle with the player's facing.
  static constexpr float kBlockAngle = 130.0f;

  void OnCollisionEnter(const engine::Collision& collision) override;
  void GetReady() { ready_ = true; }

  bool ready() const { return ready_; }

 private:
  bool ready_ = true;
};

}  // namespace game
