#pragma once
// The projectile launcher on a held gun (and on the gunmen's guns): spawns a
// muzzle flash and a physics bullet at the gun tip, pushes the bullet toward
// the aimed point once, then cools down.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"
#include "platform/math/mathf.h"

namespace game {

class Weapon : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> bullet;  // the projectile; carries a rigid body
  std::shared_ptr<engine::Template> muzzle;  // the flash spawned on every shot
  engine::Ref<engine::Transform> gunTip;     // where shots leave the barrel
  float force = 3000.0f;                     // applied once, as a force over one physics step
  float cooldown = 0.4f;                     // seconds before the next shot (game time)

  // Fires toward the world point; true when a projectile left, false while cooling down.
  bool Shoot(const engine::Vector3& hitPoint);
  void GetReady();

  bool readyToShoot() const { return readyToShoot_; }

 private:
  bool readyToShoot_ = true;
};

}  // namespace game
