/*
 * Shows the message and gives the player the sword through Sword::Pickup(), if a rig exists.
 */
#include "weapons/sword_powerup.h"

#include "platform/data/registry.h"
#include "weapons/sword.h"

namespace game {

void SwordPowerup::Activate() {
  ShowMessage(kMessage);
  if (Sword* sword = Sword::Instance.get()) sword->Pickup();
}

SB_REGISTER_COMPONENT(SwordPowerup, Powerup) {}

}  // namespace game
