/*
 * Grants the power through PlayerPowers if one exists, and shows the pickup message either way.
 */
#include "weapons/double_jump.h"

#include "platform/data/registry.h"
#include "weapons/player_powers.h"

namespace game {

void DoubleJump::Activate() {
  if (PlayerPowers* powers = PlayerPowers::Instance.get()) powers->DoubleJump();
  ShowMessage(kMessage);
}

SB_REGISTER_COMPONENT(DoubleJump, Powerup) {}

}  // namespace game
