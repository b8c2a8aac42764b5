#pragma once
// The player's granted powers and the player's fire action. "Fire1" pressed
// calls FireGun: with the gun granted, the mounted weapon fires toward the
// point the camera aims at, and only a shot that left kicks the held gun.
// The pickups grant the powers (DoubleJump, Gun); they last for the rest of
// the level, through every rewind, and go with a reload.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class Weapon;

class PlayerPowers : public engine::Component {
 public:
  static inline engine::Ref<PlayerPowers> Instance;

  // Level data
  bool gun = false;              // the player has the gun and may fire
  engine::Ref<Weapon> weapon;    // the launcher on the held gun

  void Awake() override;
  void FireGun();

  // Two jumps without ground: both the jumps left and the most jumps become 2.
  void DoubleJump();
  // The gun: firing is armed and the held gun rises into view.
  void Gun();
};

}  // namespace game
