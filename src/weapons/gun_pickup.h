#pragma once
// The gun pickup: the held gun rises into view and "Fire1" fires it.
#include "weapons/powerup.h"

namespace game {

class GunPickup : public Powerup {
 public:
  static constexpr const char* kMessage = "枪";
  void Activate() override;
};

}  // namespace game
