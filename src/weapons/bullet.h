#pragma once
// A fired projectile: a physics body (continuous collision in its template)
// whose first contact decides the shot. An enemy collider removes that whole
// enemy (the object carrying its actor, with all below it) at once and leaves
// the kill effect (and, for the player's bullets, pops the hit marker); the
// player dies; anything else just stops the bullet.
// Untouched bullets go after 2 seconds.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace engine {
class GameObject;
}

namespace game {

class Bullet : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> enemyKillFx;  // spawned where an enemy was killed
  bool showHitmarker = false;  // a kill shows the level's hit marker (the player's own bullets)

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void DestroySelf();

  // What a bullet touching `touched` (on the "Enemy" layer) removes: the nearest object at or
  // above it carrying an enemy actor; failing that, the topmost object of the unbroken run of
  // "Enemy"-layer objects above it. Never a folder the enemy is grouped under.
  static engine::GameObject* WholeEnemyOf(engine::GameObject* touched);
};

}  // namespace game
