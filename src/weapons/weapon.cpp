#include "weapons/weapon.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/rigidbody.h"

namespace game {

using engine::Vector3;

bool Weapon::Shoot(const Vector3& hitPoint) {
  if (!readyToShoot_) return false;
  engine::Transform* tip = gunTip.get();
  const Vector3 origin = tip ? tip->position() : transform()->position();
  // Normalized() gives the zero vector for a tiny difference: the bullet then gets no push.
  const Vector3 direction = engine::Normalized(hitPoint - origin);
  const engine::Quaternion none(1.0f, 0.0f, 0.0f, 0.0f);

  // The flash rides on the barrel, so it stays at the tip while the gun kicks back this very
  // frame; a gun whose tip is hidden leaves it in the world where the shot left.
  if (muzzle) {
    if (tip && tip->gameObject()->activeInHierarchy()) engine::Instantiate(muzzle, tip);
    else engine::Instantiate(muzzle, origin, none);
  }
  if (bullet) {
    if (engine::GameObject* shot = engine::Instantiate(bullet, origin, none)) {
      if (auto* body = shot->GetComponentInChildren<engine::Rigidbody>())
        body->AddForce(direction * force, engine::ForceMode::Force);
      else
        engine::Log::Warning("Weapon: bullet template \"" + bullet->path() + "\" has no rigid body");
    }
  }
  readyToShoot_ = false;
  Invoke("GetReady", cooldown);
  return true;
}

void Weapon::GetReady() { readyToShoot_ = true; }

SB_REGISTER_COMPONENT(Weapon, engine::Component) {
  SB_FIELD(bullet);
  SB_FIELD(muzzle);
  SB_FIELD(gunTip);
  SB_FIELD(force);
  SB_FIELD(cooldown);
  SB_METHOD(GetReady);
}

}  // namespace game
