#pragma once
// The blade's hit detector, on the held sword's trigger volume (which the swing
// animations switch on while the blade moves). An enemy collider entering it
// takes one hit per enemy per swing: damage that grows with the player's speed,
// a push on the enemy's torso, a hit sound and the hit marker.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class Collider;
}

namespace game {

class RandomSfx;

class PlayerSword : public engine::Component {
 public:
  // Level data
  engine::Ref<RandomSfx> sfx;  // hit sounds

  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;

  // Starts a new swing: every enemy can be struck once again.
  void ResetList();
  // A swing's damage at the player's velocity v: trunc(|v| x 1.4) + 50.
  static int SwingDamage(const engine::Vector3& v);

  // Enemies already struck by the current swing (live ones).
  int enemiesHitCount() const;

  static constexpr float kKnockBack = 5000.0f;
  static constexpr float kKnockBackVelocityShare = 0.08f;

 private:
  std::vector<engine::Ref<engine::Component>> enemiesHit_;
};

}  // namespace game
