/*
 * Taking the pickup arms firing through PlayerPowers, if one exists, then shows the message.
 */
#include "weapons/gun_pickup.h"

#include "platform/data/registry.h"
#include "weapons/player_powers.h"

namespace game {

void GunPickup::Activate() {
  if (PlayerPowers* powers = PlayerPowers::Instance.get()) powers->Gun();
  ShowMessage(kMessage);
}

SB_REGISTER_COMPONENT(GunPickup, Powerup) {}

}  // namespace game
