#pragma once
// A fired projectile: a physics body (continuous collision in its template)
// whose first contact decides the shot. An enemy collider removes that whole
// enemy at once and leaves the kill effect (and, for the player's bullets, pops
// the hit marker); the player dies; anything else just stops the bullet.
// Untouched bullets go after 2 seconds.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace game {

class Bullet : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> enemyKillFx;  // spawned where an enemy was killed
  bool showHitmarker = false;  // a kill shows the level's hit marker (the player's own bullets)

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void DestroySelf();
};

}  // namespace game
