#pragma once
// The double-jump pickup: a second jump in the air for the rest of the level.
#include "weapons/powerup.h"

namespace game {

class DoubleJump : public Powerup {
 public:
  static constexpr const char* kMessage = "二段跳";
  void Activate() override;
};

}  // namespace game
