/*
 * Links the player's fire action to the mounted launcher and hands out powers. Awake binds FireGun
 * to that action, and FireGun returns at once until `gun` is set, by level data or by Gun().
 */
#include "weapons/player_powers.h"

#include "platform/data/registry.h"
#include "player/player_actions.h"
#include "player/player_movement.h"
#include "weapons/gun.h"
#include "weapons/weapon.h"

namespace game {

void PlayerPowers::Awake() {
  Instance = this;
  PlayerActions::fireGun.Bind(this, [this] { FireGun(); });
}

void PlayerPowers::FireGun() {
  if (!gun) return;
  PlayerMovement* body = PlayerMovement::Instance.get();
  Weapon* launcher = weapon.get();
  if (!body || !launcher) return;
  if (launcher->Shoot(body->HitPoint()))
    if (game::Gun* held = game::Gun::Instance.get()) held->Shoot();
}

void PlayerPowers::DoubleJump() {
  if (PlayerMovement* body = PlayerMovement::Instance.get()) {
    body->jumpsLeft = 2;
    body->maxJumps = 2;
  }
}

void PlayerPowers::Gun() {
  gun = true;
  // The game:: prefix is needed, as inside this class the plain name Gun means the method.
  if (game::Gun* held = game::Gun::Instance.get()) held->SpawnGun();
}

SB_REGISTER_COMPONENT(PlayerPowers, engine::Component) {
  SB_FIELD(gun);
  SB_FIELD(weapon);
  SB_METHOD(FireGun);
  SB_METHOD(DoubleJump);
  SB_METHOD(Gun);
}

}  // namespace game
