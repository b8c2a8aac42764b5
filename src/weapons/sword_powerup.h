#pragma once
// The sword pickup: hands the player the sword, whether or not one is held
// already (the pick-up animation and shake play again).
#include "weapons/powerup.h"

namespace game {

class SwordPowerup : public Powerup {
 public:
  static constexpr const char* kMessage = "剑";
  void Activate() override;
};

}  // namespace game
